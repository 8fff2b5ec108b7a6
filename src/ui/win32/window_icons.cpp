#include "ui/win32/window_icons.h"

namespace quillet::ui::win32 {
namespace {

// Loaded once at the system's sizes and kept for the life of the process; windows share them.
HICON load_icon(int width_metric, int height_metric) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(program_icon), IMAGE_ICON,
                                       GetSystemMetrics(width_metric), GetSystemMetrics(height_metric), 0));
}

}  // namespace

void set_program_icons(HWND window) {
  static const HICON big = load_icon(SM_CXICON, SM_CYICON);
  static const HICON small = load_icon(SM_CXSMICON, SM_CYSMICON);
  if (big) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

}  // namespace quillet::ui::win32
