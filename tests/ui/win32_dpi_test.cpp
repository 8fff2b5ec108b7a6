#include "ui/dpi_scale.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_widgets.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

namespace quillet::ui::win32 {
namespace {

// A control's place in its parent's client area, as "left,top widthxheight".
std::string text_of(Rect r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

std::string place_of(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return text_of({static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                  static_cast<int>(r.bottom - r.top)});
}

LONG font_height(HWND hwnd) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

// The system tells a window of a change of resolution (moved to another monitor, or the user's
// setting changed): every control, page and list column is placed and sized anew from the 96-DPI
// layout, fonts are made for the new resolution, and the window takes the rectangle suggested.
TEST(Win32Dpi, AChangeOfResolutionLaysTheWindowOutAgainWithFontsMadeForIt) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"分辨率测试", 400, 300});
  const HWND hwnd = static_cast<Win32Window*>(window.get())->hwnd();
  PageArea& pages = window->add_page_area({0, 30, 400, 270}, {"a"});
  auto& label = dynamic_cast<Win32Control&>(pages.page(0).add(control_spec(Kind::label, "标签", {10, 20, 100, 24})));
  auto& button = dynamic_cast<Win32Control&>(window->add(control_spec(Kind::button, "按钮", {200, 3, 81, 25})));
  ListSpec list_spec;
  list_spec.at = {10, 60, 200, 100};
  list_spec.columns = {{"名称", 120}, {"大小", 61}};
  auto& list = dynamic_cast<Win32ReportList&>(pages.page(0).add_list(list_spec));
  const HWND page = GetParent(label.hwnd());

  const int start = dpi_of(hwnd);
  for (const int dpi : {192, 144, start}) {
    SCOPED_TRACE(dpi);
    RECT suggested{40 + dpi, 50, 40 + dpi + scale(400, dpi) + 2, 50 + scale(300, dpi) + 2};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(place_of(label.hwnd()), text_of(scale(Rect{10, 20, 100, 24}, dpi)));
    EXPECT_EQ(place_of(button.hwnd()), text_of(scale(Rect{200, 3, 81, 25}, dpi)));
    EXPECT_EQ(place_of(page), text_of(scale(Rect{0, 30, 400, 270}, dpi)));
    EXPECT_EQ(place_of(list.hwnd()), text_of(scale(Rect{10, 60, 200, 100}, dpi)));
    EXPECT_EQ(ListView_GetColumnWidth(list.hwnd(), 0), scale(120, dpi));
    EXPECT_EQ(ListView_GetColumnWidth(list.hwnd(), 1), scale(61, dpi));
    EXPECT_EQ(font_height(label.hwnd()), -scale(13, dpi));
    EXPECT_EQ(font_height(list.hwnd()), -scale(13, dpi));
    RECT now{};
    GetWindowRect(hwnd, &now);
    EXPECT_TRUE(EqualRect(&now, &suggested));
  }
}

}  // namespace
}  // namespace quillet::ui::win32
