// The message loops of the toolkit: the program's loop and a modal window's loop.
#include "ui/win32/dialog_keys.h"
#include "ui/win32/keyboard_reach.h"
#include "ui/win32/win32_toolkit.h"

namespace quillet::ui::win32 {
namespace {

bool is_key_message(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// Keyboard navigation between a window's controls (our own keys first, then the system's dialog
// keys, access keys among them), then the usual dispatch.
//
// A key meant for a control the user cannot reach (on a hidden page, under a disabled parent) is
// dropped and the focus goes to the window itself. The dialog navigation must never see such a
// key: looking for the control whose access key it is, it walks the window's controls from the
// focused one onwards, entering only shown and enabled parents, until it comes back to where it
// started, which it never does from inside a hidden page: the window would hang there for good.
void dispatch(MSG& msg) {
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (root && msg.hwnd != root && is_key_message(msg.message) && !reachable(msg.hwnd, root)) {
    SetFocus(root);
    return;
  }
  if (root && take_dialog_key(msg, root)) return;
  if (root && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

int Win32Toolkit::run_message_loop() {
  if (open_windows_ <= 0) return 0;
  loop_running_ = true;
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) dispatch(msg);
  loop_running_ = false;
  return static_cast<int>(msg.wParam);
}

void Win32Toolkit::run_until_closed(HWND window) {
  MSG msg{};
  while (IsWindow(window)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got < 0) return;
    dispatch(msg);
  }
}

}  // namespace quillet::ui::win32
