/*
 * Gives a window's key messages dialog-style handling before the usual dispatch. take_dialog_key
 * checks only key-down messages and tries the window's own shortcuts first. It then reads the
 * modifier keys and picks a handler by key: Tab moves the focus, arrows step through option
 * buttons, Enter clicks a link or button or presses the default button, Space clicks links, Escape
 * goes to the window, and Ctrl+A selects an edit box's text. True means the key is used up; false
 * passes it on to the message loop's IsDialogMessageW and dispatch.
 */
#include "ui/win32/dialog_keys.h"

#include "ui/win32/keyboard_reach.h"
#include "ui/win32/win32_control.h"
#include "ui/win32/win32_window.h"

#include <commctrl.h>

namespace quillet::ui::win32 {
namespace {

// GetKeyState sets the high bit of its SHORT result for a key that is down, so the value is
// negative.
bool down(int key) { return GetKeyState(key) < 0; }

bool class_is(HWND hwnd, const wchar_t* name) {
  wchar_t found[32] = {};
  // A class name longer than 31 characters is cut short and so matches none of the short names
  // compared here.
  GetClassNameW(hwnd, found, 32);
  return lstrcmpiW(found, name) == 0;
}

bool is_link(HWND hwnd) {
  const Win32Control* control = Win32Control::of(hwnd);
  return control && control->link();
}

bool is_multiline_edit(HWND hwnd) {
  return class_is(hwnd, L"Edit") && (GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE);
}

// A combo box whose list is open keeps Enter and Escape to close it.
bool in_open_combo(HWND focus) {
  // The focus in an editable combo box is its child edit box, so the parent is checked. In a
  // drop-down list the focus is the combo box itself.
  HWND combo = class_is(focus, L"ComboBox") ? focus : GetParent(focus);
  return combo && class_is(combo, L"ComboBox") && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0);
}

bool take_enter(Win32Window& window, const MSG& msg, HWND focus) {
  if (is_link(focus)) {
    window.click_from_keyboard(focus);
    return true;
  }
  // The control is asked with the message itself, so a subclass such as enter_subclass can claim
  // Enter for itself.
  const auto code = SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
  if (code & DLGC_WANTALLKEYS) return false;  // a multi-line box, or one with a handler of its own
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    window.click_from_keyboard(focus);
    return true;
  }
  // Any other control, such as a one-line edit box, turns Enter into a press of the window's
  // default button.
  window.press_default_button(focus);
  return true;
}

bool take_arrow(const MSG& msg, HWND focus) {
  // False leaves the arrow keys to any control that is not an option button, such as an edit box
  // or a list.
  if (!is_option_button(focus)) return false;
  const bool backwards = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
  HWND next = next_in_option_group(focus, backwards);
  if (next != focus) {
    SetFocus(next);
    // BM_CLICK selects the option that the focus moved to. next equals focus when the option is
    // alone, and then nothing is clicked.
    SendMessageW(next, BM_CLICK, 0, 0);
  }
  return true;
}

}  // namespace

bool take_dialog_key(const MSG& msg, HWND root) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  Win32Window* window = Win32Window::of(root);
  if (!window) return false;
  // Shortcuts come first, so a shortcut on Ctrl+Tab wins over typing a tab.
  if (window->take_shortcut(msg)) return true;
  // The control the key is for: the one with the focus, unless the key was posted to another.
  const HWND focus = msg.hwnd;
  const bool ctrl = down(VK_CONTROL);
  const bool shift = down(VK_SHIFT);
  const bool alt = msg.message == WM_SYSKEYDOWN || down(VK_MENU);
  // This is checked before the Alt test because F10 arrives as WM_SYSKEYDOWN even without Alt.
  if ((msg.wParam == VK_APPS || (msg.wParam == VK_F10 && shift && !ctrl)) && class_is(focus, WC_LISTVIEWW)) {
    window->context_menu_from_keyboard(focus);
    return true;
  }
  if (alt) return false;
  switch (msg.wParam) {
    case VK_TAB:
      if (!ctrl) {
        // In WM_NEXTDLGCTL, wParam 1 means the previous control and 0 the next one, because lParam
        // is 0.
        SendMessageW(root, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
      } else if (is_multiline_edit(focus)) {
        // TRUE makes the inserted tab undoable.
        SendMessageW(focus, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\t"));
      } else {
        return false;
      }
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return !ctrl && take_arrow(msg, focus);
    // Enter on an open combo box is passed on so that the box can close its list.
    case VK_RETURN: return !ctrl && !in_open_combo(focus) && take_enter(*window, msg, focus);
    case VK_SPACE:
      if (!is_link(focus)) return false;
      window->click_from_keyboard(focus);
      return true;
    case VK_ESCAPE:
      if (in_open_combo(focus)) return false;
      window->escape();
      return true;
    case 'A':
      if (!ctrl || shift || !class_is(focus, L"Edit")) return false;
      // The range 0 to -1 selects all the text. Ctrl+Shift+A, and Ctrl+A outside an edit box, pass
      // on.
      SendMessageW(focus, EM_SETSEL, 0, -1);
      return true;
    default: return false;
  }
}

}  // namespace quillet::ui::win32
