// Real input for end-to-end cases: mouse clicks and key presses go through the system's input
// queue to the window in front and the control with the focus, as a user's would. Cases that use
// them run alone on the display.
#pragma once

#include "driver.h"

#include <initializer_list>
#include <string_view>

namespace e2e::input {

// The control with the keyboard focus in the window's thread (nullptr when none).
HWND focus_of(const Window& window);

// Brings the window to the front; false when it does not get there.
bool bring_to_front(const Window& window);

// A left click at the middle of the control, with the window in front.
void click(const Window& window, const Control& control);

// Presses the keys in order and releases them in reverse: press({VK_CONTROL, VK_TAB}).
void press(std::initializer_list<WORD> keys);

// Types the text (UTF-16 characters, not keys).
void type(std::wstring_view text);

// Whether the window's thread takes a message within three seconds.
bool answers(const Window& window);

}  // namespace e2e::input
