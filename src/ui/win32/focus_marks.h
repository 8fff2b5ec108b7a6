// The keyboard focus shown on a label: a link label framed while it has the focus, and the caption
// label of a check box or option button framed while the box has it (the box shows no caption of
// its own to frame).
#pragma once

#include <windows.h>

namespace quillet::ui::win32 {

// Frames label with the focus rectangle while owner (label itself, or the box it captions) has
// the keyboard focus.
void show_focus_of(HWND owner, HWND label);

}  // namespace quillet::ui::win32
