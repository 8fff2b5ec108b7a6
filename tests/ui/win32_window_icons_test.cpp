/*
 * Checks that windows made by Win32Toolkit carry big and small icons at the system's icon widths,
 * framed or not, and that a WM_DPICHANGED message swaps them for icons made for the new scale.
 * Widths are read back by asking the window for each icon with WM_GETICON and measuring that
 * icon's bitmap.
 */
#include "ui/dpi_scale.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_widgets.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillet::ui::win32 {
namespace {

// The width of an icon's picture.
int icon_width(HICON icon) {
  // GetIconInfo hands back copies of the icon's bitmaps, which the caller must delete; a null or
  // invalid icon fails here and counts as width 0.
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  // A monochrome icon has no color bitmap; its mask stacks two images vertically, so its width is
  // still the icon's width.
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

// The widths of the window's big and small icon.
std::pair<int, int> icon_widths(HWND window) {
  return {icon_width(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0))),
          icon_width(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)))};
}

TEST(Win32WindowIcons, AWindowShowsTheProgramsIconAtTheSystemsBigAndSmallSize) {
  Win32Toolkit toolkit;
  const std::pair system_sizes{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON)};
  for (const bool framed : {false, true}) {
    auto window = toolkit.create_window({.caption = "图标", .width = 200, .height = 100, .framed = framed});
    EXPECT_EQ(icon_widths(static_cast<Win32Window&>(*window).hwnd()), system_sizes) << framed;
  }
}

TEST(Win32WindowIcons, AChangeOfResolutionTakesTheIconsMadeForIt) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"图标", 200, 100});
  const HWND hwnd = static_cast<Win32Window&>(*window).hwnd();
  const int start = dpi_of(hwnd);
  // Ends at the starting DPI, so the window is left at the scale it began with.
  for (const int dpi : {192, 144, start}) {
    RECT suggested{0, 0, scale(200, dpi), scale(100, dpi)};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    // The expected widths are the system sizes scaled by dpi/start: a 32-pixel big icon at start
    // 96 and dpi 192 gives 64.
    const std::pair sizes{MulDiv(GetSystemMetrics(SM_CXICON), dpi, start),
                          MulDiv(GetSystemMetrics(SM_CXSMICON), dpi, start)};
    EXPECT_EQ(icon_widths(hwnd), sizes) << dpi;
  }
}

}  // namespace
}  // namespace quillet::ui::win32
