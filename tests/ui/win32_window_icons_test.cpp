#include "ui/win32/win32_widgets.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillet::ui::win32 {
namespace {

// The width of an icon's picture.
int icon_width(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

TEST(Win32WindowIcons, AWindowShowsTheProgramsIconAtTheSystemsBigAndSmallSize) {
  Win32Toolkit toolkit;
  for (const bool framed : {false, true}) {
    auto window = toolkit.create_window({.caption = "图标", .width = 200, .height = 100, .framed = framed});
    const HWND hwnd = static_cast<Win32Window&>(*window).hwnd();
    for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
      const auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, which, 0));
      ASSERT_NE(icon, nullptr) << framed << " " << which;
      EXPECT_EQ(icon_width(icon), GetSystemMetrics(metric)) << framed << " " << which;
    }
  }
}

}  // namespace
}  // namespace quillet::ui::win32
