// The window's pop-up menus: made by caption, shown at the mouse pointer, or beside the control
// that opened one from the keyboard.
#include "ui/win32/win32_window.h"

#include "platform/win32/wide.h"
#include "ui/win32/win32_toolkit.h"

namespace quillet::ui::win32 {

void Win32Window::add_menu(const std::string& caption, const std::vector<MenuItem>& items) {
  toolkit_.ui().run([&] { menus_[caption] = items; });
}

void Win32Window::show_menu(const std::string& caption) {
  toolkit_.ui().run([&] {
    const auto it = menus_.find(caption);
    if (it == menus_.end()) return;
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      AppendMenuW(menu, MF_STRING, i + 1, platform::win32::to_wide(it->second[i].caption).c_str());
    }
    const POINT at = menu_point();
    SetForegroundWindow(hwnd_);
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, at.x, at.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    if (chosen > 0) {
      const Handler handler = it->second[static_cast<std::size_t>(chosen - 1)].on_click;
      if (handler) handler();
    }
  });
}

}  // namespace quillet::ui::win32
