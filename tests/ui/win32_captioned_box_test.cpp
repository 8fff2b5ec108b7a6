// A check box captioned by a label over it, as the main window's stay-on-top box is, on the
// screen: between the box and its label lies only background, with the focus on the box or not
// (the box's own caption, and a focus frame round it, began there as a thin bar).
#include "ui/captioned_box.h"
#include "ui/dpi_scale.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_widgets.h"

#include "e2e/driver.h"

#include <gtest/gtest.h>

namespace quillet::ui::win32 {
namespace {

HWND hwnd_of(const Control& control) { return static_cast<const Win32Control&>(control).hwnd(); }

// Lets this thread serve its windows for a while.
void pause(DWORD ms) { e2e::wait_until([] { return false; }, ms); }

// The pixels of the strip between the right edge of the box's square and the label.
e2e::ScreenCapture gap_shown(HWND box, HWND label) {
  RECT b{}, l{};
  GetWindowRect(box, &b);
  GetWindowRect(label, &l);
  const RECT gap{b.left + scale(14, dpi_of(box)), b.top, l.left, b.bottom};
  return e2e::capture_screen(gap);
}

int non_background(const e2e::ScreenCapture& shot) {
  int found = 0;
  for (const COLORREF pixel : shot.pixels) {
    if (pixel != RGB(theme::background.r, theme::background.g, theme::background.b)) ++found;
  }
  return found;
}

TEST(Win32CaptionedBox, NothingOfTheBoxShowsBetweenItsSquareAndTheLabel) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({"方框测试", 260, 80});
  Control& box = add_captioned_box(*window, {.caption = "窗口保持最前端‘", .box = {20, 30, 69, 24},
                                             .label = {39, 29, 130, 22}, .name = "on_top"});
  window->show();
  const HWND hwnd = static_cast<Win32Window*>(window.get())->hwnd();
  const HWND label = GetWindow(hwnd_of(box), GW_HWNDPREV);  // laid directly over the box
  ASSERT_NE(label, nullptr);
  pause(300);
  const e2e::ScreenCapture idle = gap_shown(hwnd_of(box), label);
  ASSERT_GT(idle.width, 0);
  EXPECT_EQ(non_background(idle), 0) << "without the focus";

  // The focus from the keyboard: focus frames show.
  SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  box.focus();
  box.set_checked(true);
  pause(300);
  EXPECT_EQ(non_background(gap_shown(hwnd_of(box), label)), 0) << "with the focus";
}

}  // namespace
}  // namespace quillet::ui::win32
