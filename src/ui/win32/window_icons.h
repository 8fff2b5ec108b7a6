// The program's icon on its top-level windows: the big one (Alt+Tab, the task bar) and the small
// one (the title bar, the task bar with small buttons), each loaded at the size the system draws
// it at the window's resolution, so it is drawn from its own entry of the icon rather than scaled
// from another.
#pragma once

#include <windows.h>

namespace quillet::ui::win32 {

// The resource number of the program's icon in the executable; the first icon, the one the shell
// shows for the file.
inline constexpr int program_icon = 1;

// For a window shown at dpi; again when its resolution changes. Does nothing in an executable
// without the icon.
void set_program_icons(HWND window, int dpi);

}  // namespace quillet::ui::win32
