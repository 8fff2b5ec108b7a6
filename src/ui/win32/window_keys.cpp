// The window's part in keyboard work: its shortcuts, its default button, Escape, controls worked
// from the keyboard, and where the focus goes as the window is left and entered again.
#include "ui/win32/keyboard_reach.h"
#include "ui/win32/win32_report_list.h"
#include "ui/win32/win32_toolkit.h"
#include "ui/win32/win32_window.h"

#include <commctrl.h>

namespace quillet::ui::win32 {
namespace {

// Turns a shortcut into the virtual-key code compared with the key message's wParam; a character
// shortcut uses its byte value, which matches the key code for upper-case ASCII letters and digits
// (for example 'S' gives 0x53).
UINT virtual_key(const Shortcut& shortcut) {
  switch (shortcut.key) {
    case Shortcut::Key::tab: return VK_TAB;
    case Shortcut::Key::page_up: return VK_PRIOR;
    case Shortcut::Key::page_down: return VK_NEXT;
    case Shortcut::Key::character: return static_cast<unsigned char>(shortcut.character);
  }
  return 0;
}

// A class name longer than the buffer comes back cut short and so never matches "Button".
bool is_default_button(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return lstrcmpiW(name, L"Button") == 0 && (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Only the container's direct children are searched, in their window order; the first reachable
// default button wins.
HWND default_button_in(HWND container, HWND root) {
  for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (is_default_button(child) && reachable(child, root)) return child;
  }
  return nullptr;
}

bool is_edit(HWND hwnd) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return lstrcmpiW(name, L"Edit") == 0;
}

}  // namespace

// The class is checked before GWLP_USERDATA is read as a window, so another class's user data is
// never cast.
Win32Window* Win32Window::of(HWND root) {
  wchar_t name[32] = {};
  if (!root || !GetClassNameW(root, name, 32) || lstrcmpW(name, window_class_name) != 0) return nullptr;
  return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

void Win32Window::on_shortcut(const Shortcut& shortcut, Handler handler) {
  toolkit_.ui().run([&] { shortcuts_.emplace_back(shortcut, std::move(handler)); });
}

// Returns true on the first match, even when its handler is empty, so a matched key is always
// taken; Alt also counts when the message itself is WM_SYSKEYDOWN.
bool Win32Window::take_shortcut(const MSG& msg) {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool alt = msg.message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  for (const auto& [shortcut, handler] : shortcuts_) {
    if (virtual_key(shortcut) != msg.wParam || shortcut.ctrl != ctrl || shortcut.shift != shift ||
        shortcut.alt != alt) {
      continue;
    }
    // Copied because adding a shortcut may grow shortcuts_ and leave the loop's reference
    // dangling.
    const Handler run = handler;  // the handler may add shortcuts
    if (run) edges().run(run);
    return true;
  }
  return false;
}

// Looks first in the outermost control-parent child holding the focus, else in the selected page,
// then in the whole window.
void Win32Window::press_default_button(HWND focus) {
  HWND container = hwnd_;
  for (HWND w = focus; w && w != hwnd_; w = GetParent(w)) {
    if (GetParent(w) == hwnd_ && (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) container = w;
  }
  if (container == hwnd_ && pages_) container = pages_->page_hwnd(pages_->selected());
  HWND button = default_button_in(container, hwnd_);
  if (!button && container != hwnd_) button = default_button_in(hwnd_, hwnd_);
  if (button) click_from_keyboard(button);
}

// keyboard_anchor_ is set only while WM_COMMAND is sent synchronously, so a menu the click opens
// is placed by menu_point beside the control instead of at the mouse pointer.
void Win32Window::click_from_keyboard(HWND control) {
  const Win32Control* found = Win32Control::of(control);
  if (!found) return;
  const WORD code = found->kind() == Kind::label || found->kind() == Kind::picture ? STN_CLICKED : BN_CLICKED;
  keyboard_anchor_ = control;
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(control));
  keyboard_anchor_ = nullptr;
}

// Sends the list a right-click notice as if it came from the mouse, so its context menu opens
// beside it.
void Win32Window::context_menu_from_keyboard(HWND list) {
  const Win32ReportList* found = Win32ReportList::of(list);
  if (!found) return;
  keyboard_anchor_ = list;
  NMHDR header{list, 0, static_cast<UINT>(NM_RCLICK)};
  edges().run([&] { found->notify(header); });
  keyboard_anchor_ = nullptr;
}

void Win32Window::escape() {
  if (spec_.escape_closes) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

// With an anchor list at window rect left 100, top 200 and a focused row whose bounds end at
// bottom 40 with left 0, the menu opens at (116, 240); without a focused row, it opens at the
// control's bottom-left corner.
POINT Win32Window::menu_point() const {
  POINT at{};
  if (!keyboard_anchor_ || !IsWindow(keyboard_anchor_)) {
    GetCursorPos(&at);
    return at;
  }
  RECT r{};
  GetWindowRect(keyboard_anchor_, &r);
  wchar_t name[32] = {};
  GetClassNameW(keyboard_anchor_, name, 32);
  const int item = lstrcmpiW(name, WC_LISTVIEWW) == 0
                       ? static_cast<int>(SendMessageW(keyboard_anchor_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                       LVNI_FOCUSED))
                       : -1;
  // LVM_GETITEMRECT reads which rectangle to give from left, so LVIR_BOUNDS goes there.
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  if (item >= 0 && SendMessageW(keyboard_anchor_, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                                reinterpret_cast<LPARAM>(&row))) {
    at = {r.left + row.left + 16, r.top + row.bottom};
  } else {
    at = {r.left, r.bottom};
  }
  return at;
}

std::optional<LRESULT> Win32Window::focus_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (!hwnd_) return std::nullopt;  // still being made
  switch (message) {
    case WM_ACTIVATE:
      // Leaving the window records its focused child; activation that is not a minimized one
      // (HIWORD nonzero) puts the focus back.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) last_focus_ = focus;
      } else if (!HIWORD(wparam)) {
        restore_focus();
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // A nonzero LOWORD of lparam means wparam is the control itself; otherwise a nonzero wparam
      // steps back to the previous tab stop.
      HWND target = LOWORD(lparam) ? reinterpret_cast<HWND>(wparam) : next_tab_stop(hwnd_, GetFocus(), wparam != 0);
      if (!target) return 0;
      SetFocus(target);
      if (is_edit(target)) SendMessageW(target, EM_SETSEL, 0, -1);
      return 0;
    }
    default: return std::nullopt;
  }
}

// A remembered control counts only while it still exists, belongs to this window and can be
// reached; otherwise the first input, then the window itself, gets the focus.
void Win32Window::restore_focus() {
  HWND target = last_focus_ && IsWindow(last_focus_) && IsChild(hwnd_, last_focus_) && reachable(last_focus_, hwnd_)
                    ? last_focus_
                    : first_input(hwnd_);
  SetFocus(target ? target : hwnd_);
}

}  // namespace quillet::ui::win32
