// What edit boxes tell their control beyond the standard notifications: Enter, every character
// key, a double-click. Each is a subclass of the box's window; the handler it calls runs behind
// the control's edge guard.
#pragma once

#include <windows.h>

namespace quillet::ui::win32 {

class Win32Control;

// One-line edit boxes that act on Enter keep the key for themselves instead of letting the
// dialog navigation turn it into a default-button press.
void watch_enter(HWND edit, const Win32Control& control);
// Edit boxes that watch every character key. Enter is kept from the dialog navigation so that it
// arrives as a character too; the box itself has no use for it.
void watch_keys(HWND edit, const Win32Control& control);
// An edit box tells nobody of a double-click; this one hands it to the control.
void watch_double_click(HWND edit, const Win32Control& control);

}  // namespace quillet::ui::win32
