#include "ui/win32/keyboard_reach.h"

namespace quillet::ui::win32 {

HWND first_tab_stop(HWND container) {
  for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if ((style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) continue;
    if (style & WS_TABSTOP) return child;
    if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (HWND inner = first_tab_stop(child)) return inner;
    }
  }
  return nullptr;
}

bool reachable(HWND control, HWND root) {
  if (!IsWindowVisible(control)) return false;
  for (HWND w = control; w && w != root; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) return false;
  }
  return true;
}

}  // namespace quillet::ui::win32
