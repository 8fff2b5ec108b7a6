/*
 * Adds comctl32 subclasses that report Enter, character keys and double-clicks from edit boxes.
 * Each subclass stores the control's address as its reference data, and control_of casts it back,
 * so the control must outlive the subclass. A claim on Enter through WM_GETDLGCODE makes
 * take_enter hand the key back to the box instead of pressing the default button. Every handler
 * runs inside the control's edge guard.
 */
#include "ui/win32/edit_subclasses.h"

#include "ui/win32/win32_control.h"

#include <commctrl.h>

namespace quillet::ui::win32 {
namespace {

// SetWindowSubclass replaces an existing subclass with the same procedure and id, so distinct ids
// let all three sit on one box.
enum SubclassId : UINT_PTR { enter_id = 1, keys_id = 2, double_click_id = 3 };

const Win32Control& control_of(DWORD_PTR data) { return *reinterpret_cast<const Win32Control*>(data); }

// For WM_GETDLGCODE, lparam points to the MSG being considered and may be null.
bool wants_enter(LPARAM lparam) {
  const auto* msg = reinterpret_cast<const MSG*>(lparam);
  return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
}

LRESULT CALLBACK enter_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  switch (message) {
    case WM_GETDLGCODE:
      // DLGC_WANTALLKEYS makes take_enter return false, so WM_KEYDOWN reaches the box and arrives
      // here.
      if (wants_enter(lparam)) return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) {
        const Win32Control& control = control_of(data);
        control.edges().run([&] { control.enter_pressed(); });
        // Returning 0 keeps the key from the box's default handling.
        return 0;
      }
      break;
    case WM_CHAR:
      // The carriage-return character that TranslateMessage makes from Enter is swallowed as well,
      // so the box never sees it.
      if (wparam == L'\r') return 0;
      break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK key_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  switch (message) {
    case WM_GETDLGCODE:
      if (wants_enter(lparam)) return DLGC_WANTALLKEYS;
      break;
    case WM_CHAR: {
      const Win32Control& control = control_of(data);
      // key_arrived runs before DefSubclassProc, so at that moment the box has not yet acted on
      // the character.
      control.edges().run([&] { control.key_arrived(); });
      if (wparam == L'\r') return 0;
      break;
    }
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK double_click_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                       DWORD_PTR data) {
  // Default handling runs first, so the box has already acted on the double-click when
  // double_clicked runs.
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if (message == WM_LBUTTONDBLCLK) {
    const Win32Control& control = control_of(data);
    control.edges().run([&] { control.double_clicked(); });
  }
  return result;
}

void subclass(HWND edit, SUBCLASSPROC procedure, SubclassId id, const Win32Control& control) {
  SetWindowSubclass(edit, procedure, id, reinterpret_cast<DWORD_PTR>(&control));
}

}  // namespace

void watch_enter(HWND edit, const Win32Control& control) { subclass(edit, enter_subclass, enter_id, control); }
void watch_keys(HWND edit, const Win32Control& control) { subclass(edit, key_subclass, keys_id, control); }
void watch_double_click(HWND edit, const Win32Control& control) {
  subclass(edit, double_click_subclass, double_click_id, control);
}

}  // namespace quillet::ui::win32
