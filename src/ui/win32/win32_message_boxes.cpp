#include "ui/win32/win32_message_boxes.h"

#include "platform/win32/wide.h"

#include <windows.h>

#include <optional>

namespace quillet::ui::win32 {
namespace {

// While it lives, every dialog that this thread opens is put above all windows that are not
// kept on top themselves. (Wine ignores MB_TOPMOST, so the box is raised as it opens.)
class KeepDialogsOnTop {
public:
  KeepDialogsOnTop() : hook_(SetWindowsHookExW(WH_CALLWNDPROCRET, raise, nullptr, GetCurrentThreadId())) {}
  ~KeepDialogsOnTop() {
    if (hook_) UnhookWindowsHookEx(hook_);
  }
  KeepDialogsOnTop(const KeepDialogsOnTop&) = delete;
  KeepDialogsOnTop& operator=(const KeepDialogsOnTop&) = delete;

private:
  static LRESULT CALLBACK raise(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
      SetWindowPos(call->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  HHOOK hook_;
};

}  // namespace

Answer Win32MessageBoxes::show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) {
  const UINT type = static_cast<UINT>(icon) | (buttons == Buttons::ok_cancel ? MB_OKCANCEL : MB_OK) | MB_SETFOREGROUND;
  // Only the window's own thread has an active window; a job's worker thread has none.
  HWND owner = GetActiveWindow();
  // With no owner to stay above, the box is kept above every window, so that a main window kept
  // on top does not hide it.
  std::optional<KeepDialogsOnTop> on_top;
  if (!owner) on_top.emplace();
  const int result = MessageBoxW(owner, platform::win32::to_wide(text).c_str(), platform::win32::to_wide(caption).c_str(), type);
  return result == IDOK ? Answer::ok : Answer::cancel;
}

}  // namespace quillet::ui::win32
