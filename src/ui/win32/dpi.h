// The resolution a window is shown at. Windows 10 tells it per window (per monitor with the
// manifest's per-monitor awareness); older systems, and Wine, one for the whole screen.
#pragma once

#include <windows.h>

namespace quillet::ui::win32 {

// The dots per inch of hwnd's monitor; of the screen for nullptr or where the system cannot tell
// it per window.
[[nodiscard]] int dpi_of(HWND hwnd);

// AdjustWindowRectEx for a window shown at dpi: the frame of a per-monitor aware window is as
// thick as the monitor it is on wants.
void adjust_window_rect(RECT& r, DWORD style, DWORD ex_style, int dpi);

}  // namespace quillet::ui::win32
