// Where the keyboard can go: the controls a user can reach with Tab, and those out of reach
// (hidden, or under a disabled parent) whose keys the message loop drops.
#pragma once

#include <windows.h>

namespace quillet::ui::win32 {

// The first control in tab order (the order of the siblings from the top) that the keyboard can
// reach inside container: a visible, enabled tab stop, looked for inside visible, enabled control
// parents too; nullptr when there is none.
[[nodiscard]] HWND first_tab_stop(HWND container);

// Whether the user can see and use the control: it is shown, and neither it nor any window
// between it and its top-level window root is disabled.
[[nodiscard]] bool reachable(HWND control, HWND root);

}  // namespace quillet::ui::win32
