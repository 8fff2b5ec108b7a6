// The keys that move between a window's controls and work them, as in a dialog: Tab and
// Shift+Tab (also out of a multi-line box, where Ctrl+Tab types a tab unless the window has a
// shortcut for it), the arrow keys in a group of option buttons, Enter, Space on a link label,
// Escape, Ctrl+A in an edit box, Shift+F10 and the Menu key on a list, and the window's own
// shortcuts, which come first.
#pragma once

#include <windows.h>

namespace quillet::ui::win32 {

// Handles msg when it is one of these keys for a window of ours whose top-level window is root;
// false leaves it to the usual dispatch.
bool take_dialog_key(const MSG& msg, HWND root);

}  // namespace quillet::ui::win32
