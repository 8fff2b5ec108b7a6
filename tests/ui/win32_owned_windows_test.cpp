// Owned modal windows with rounded corners, pictures and double-clicks in edit boxes, on real
// Win32 windows.
#include "ui/win32/win32_widgets.h"

#include <gtest/gtest.h>

namespace quillet::ui::win32 {
namespace {

// These casts reach the native handles and assume the objects were made by the Win32 toolkit.
HWND hwnd_of(Window& w) { return static_cast<Win32Window&>(w).hwnd(); }
HWND hwnd_of(Control& c) { return static_cast<Win32Control&>(c).hwnd(); }

TEST(Win32OwnedWindows, AModalWindowDisablesItsOwnerUntilItClosesAndHasRoundedCorners) {
  Win32Toolkit toolkit;
  auto owner = toolkit.create_window({.caption = "主窗口", .width = 400, .height = 300});
  owner->show();
  WindowSpec spec{.caption = "对话", .width = 200, .height = 120};
  spec.owner = owner.get();
  spec.corner_ellipse = 5;
  auto dialog = toolkit.create_window(spec);
  EXPECT_EQ(GetWindow(hwnd_of(*dialog), GW_OWNER), hwnd_of(*owner));

  bool owner_enabled_while_open = true;
  bool corner_cut = false;
  bool edge_kept = false;
  // The checks run from a timer inside the modal loop, because show_modal does not return until
  // the dialog closes; closing it from here is what lets show_modal return.
  dialog->after(50, [&] {
    owner_enabled_while_open = IsWindowEnabled(hwnd_of(*owner)) != 0;
    // GetWindowRgn fills an existing region, so an empty one is made first; region coordinates are
    // relative to the window's upper-left corner, so (0,0) is that corner itself.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(hwnd_of(*dialog), region) != ERROR) {
      RECT r{};
      GetWindowRect(hwnd_of(*dialog), &r);
      corner_cut = !PtInRegion(region, 0, 0);
      // The middles of the top and left edges must stay inside the region: only the corners are
      // cut.
      edge_kept = PtInRegion(region, (r.right - r.left) / 2, 0) && PtInRegion(region, 0, (r.bottom - r.top) / 2);
    }
    DeleteObject(region);
    dialog->close();
  });
  dialog->show_modal();  // returns once the timer has closed it
  EXPECT_FALSE(dialog->is_open());
  EXPECT_FALSE(owner_enabled_while_open);
  EXPECT_TRUE(IsWindowEnabled(hwnd_of(*owner)));
  EXPECT_TRUE(corner_cut);
  EXPECT_TRUE(edge_kept);
  EXPECT_TRUE(owner->is_open());
}

TEST(Win32OwnedWindows, PicturesTakeClicksAndEditBoxesDoubleClicks) {
  Win32Toolkit toolkit;
  auto window = toolkit.create_window({.caption = "图片", .width = 300, .height = 200});
  Control& picture = window->add(control_spec(Kind::picture, "", {10, 10, 100, 100}));
  ControlSpec flat = control_spec(Kind::button, "", {22, 12, 100, 100});
  flat.picture = "NO_SUCH_PICTURE";  // a missing picture leaves the control empty, nothing worse
  Control& button = window->add(flat);
  Control& edit = window->add(control_spec(Kind::edit, "ABC", {10, 120, 200, 22}));
  int clicks = 0;
  int double_clicks = 0;
  picture.on_click([&] { ++clicks; });
  // Weights of 10 and 1 tell the two double-click handlers apart within one sum: 11 means each ran
  // exactly once.
  picture.on_double_click([&] { double_clicks += 10; });
  edit.on_double_click([&] { ++double_clicks; });
  window->show();

  EXPECT_EQ(GetWindowLongW(hwnd_of(button), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(GetWindowLongW(hwnd_of(picture), GWL_STYLE) & SS_TYPEMASK, SS_OWNERDRAW);
  // STN_CLICKED and STN_DBLCLK reach the parent as WM_COMMAND with the control's handle in lParam;
  // the id given here is 0, so only the handle names the control.
  SendMessageW(GetParent(hwnd_of(picture)), WM_COMMAND, MAKEWPARAM(0, STN_CLICKED),
               reinterpret_cast<LPARAM>(hwnd_of(picture)));
  SendMessageW(GetParent(hwnd_of(picture)), WM_COMMAND, MAKEWPARAM(0, STN_DBLCLK),
               reinterpret_cast<LPARAM>(hwnd_of(picture)));
  SendMessageW(hwnd_of(edit), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(double_clicks, 11);
  EXPECT_EQ(edit.text(), "ABC");
  // Paints every child at once, so both owner-drawn controls, the button without a picture among
  // them, are drawn before the test ends.
  RedrawWindow(hwnd_of(*window), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace
}  // namespace quillet::ui::win32
