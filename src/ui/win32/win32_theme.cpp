#include "ui/win32/win32_theme.h"

#include <string>

namespace quillet::ui::win32 {
namespace {

int CALLBACK font_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The first installed face of a list that shows Chinese text well on Windows and under Wine.
std::wstring pick_font_face() {
  HDC dc = GetDC(nullptr);
  std::wstring chosen;
  for (const wchar_t* face : {L"Microsoft YaHei UI", L"Microsoft YaHei", L"WenQuanYi Micro Hei", L"SimSun"}) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, font_found, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      chosen = face;
      break;
    }
  }
  ReleaseDC(nullptr, dc);
  return chosen;
}

HFONT make_font(const std::wstring& face, int pixel_height, int weight) {
  if (face.empty()) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face.c_str());
}

}  // namespace

Theme::Theme() {
  const std::wstring face = pick_font_face();
  normal_ = make_font(face, 13, FW_NORMAL);
  bold_ = make_font(face, 15, FW_BOLD);
  panel_ = CreateSolidBrush(colorref(theme::panel));
}

Theme::~Theme() {
  DeleteObject(normal_);
  DeleteObject(bold_);
  DeleteObject(panel_);
}

}  // namespace quillet::ui::win32
