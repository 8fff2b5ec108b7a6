// Runs work on the thread that owns the windows.
//
// A worker thread's call is carried over with SendMessage to a message-only window, so it has
// been done when the call returns, and calls from one thread reach the windows in order.
#pragma once

#include <functional>

#include <windows.h>

namespace quillet::ui::win32 {

class UiThread {
public:
  // Must be created on the user-interface thread.
  UiThread();
  ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  void run(const std::function<void()>& work) const;
  template <typename T>
  T get(const std::function<T()>& work) const {
    T result{};
    run([&] { result = work(); });
    return result;
  }

private:
  static LRESULT CALLBACK dispatch_proc(HWND, UINT, WPARAM, LPARAM);
  DWORD thread_id_;
  HWND dispatcher_ = nullptr;
};

}  // namespace quillet::ui::win32
