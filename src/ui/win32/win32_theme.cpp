#include "ui/win32/win32_theme.h"

#include "ui/dpi_scale.h"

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
  return CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face.c_str());
}

}  // namespace

Theme::Theme() : face_(pick_font_face()) { panel_ = CreateSolidBrush(colorref(theme::panel)); }

Theme::~Theme() {
  for (const auto& [key, font] : fonts_) DeleteObject(font);
  DeleteObject(panel_);
}

HFONT Theme::font(bool bold, int dpi) const {
  // Without one of the faces the system's own font serves, which the system scales itself.
  if (face_.empty()) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const auto key = std::make_pair(bold, dpi);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  HFONT made = bold ? make_font(face_, scale(15, dpi), FW_BOLD) : make_font(face_, scale(13, dpi), FW_NORMAL);
  fonts_.emplace(key, made);
  return made;
}

}  // namespace quillet::ui::win32
