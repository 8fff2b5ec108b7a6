#include "ui/win32/window_icons.h"

#include "ui/win32/dpi.h"

#include <map>

namespace quillet::ui::win32 {
namespace {

// The system's size for metric (given at the screen's resolution) at dpi. Icons are loaded once
// a size, on the window thread, and kept for the life of the process; windows share them.
HICON icon_for(int metric, int dpi) {
  static std::map<int, HICON> loaded;
  const int size = MulDiv(GetSystemMetrics(metric), dpi, dpi_of(nullptr));
  auto [it, added] = loaded.try_emplace(size, nullptr);
  if (added) {
    it->second = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(program_icon), IMAGE_ICON, size, size, 0));
  }
  return it->second;
}

}  // namespace

void set_program_icons(HWND window, int dpi) {
  if (const HICON big = icon_for(SM_CXICON, dpi)) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (const HICON small = icon_for(SM_CXSMICON, dpi)) {
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
}

}  // namespace quillet::ui::win32
