/*
 * Runs work on the thread that constructed the UiThread. The constructor registers a class and
 * creates a hidden message-only window that stores this. run called from another thread uses
 * SendMessageW, which blocks until dispatch_proc runs the function inside the edge guard, so
 * passing the address of work is valid. On the owning thread, or when there is no window, work
 * runs directly and outside the guard.
 */
#include "ui/win32/ui_thread.h"

namespace quillet::ui::win32 {
namespace {

constexpr UINT run_message = WM_APP + 1;
constexpr wchar_t dispatcher_class[] = L"QuilletUiDispatcher";

}  // namespace

LRESULT CALLBACK UiThread::dispatch_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // self is null until GWLP_USERDATA has been set; until then the message falls through to
  // DefWindowProcW.
  const auto* self = reinterpret_cast<const UiThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == run_message && self) {
    self->edges_.run(*reinterpret_cast<const std::function<void()>*>(lparam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

UiThread::UiThread(const EdgeGuard& edges) : edges_(edges), thread_id_(GetCurrentThreadId()) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = dispatch_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = dispatcher_class;
  RegisterClassW(&wc);
  // HWND_MESSAGE makes a message-only window, which is never shown and only receives messages.
  dispatcher_ = CreateWindowExW(0, dispatcher_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (dispatcher_) SetWindowLongPtrW(dispatcher_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

UiThread::~UiThread() {
  if (dispatcher_) DestroyWindow(dispatcher_);
}

void UiThread::run(const std::function<void()>& work) const {
  if (GetCurrentThreadId() == thread_id_ || !dispatcher_) {
    work();
    return;
  }
  SendMessageW(dispatcher_, run_message, 0, reinterpret_cast<LPARAM>(&work));
}

}  // namespace quillet::ui::win32
