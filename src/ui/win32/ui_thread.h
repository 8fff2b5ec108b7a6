// Runs work on the thread that owns the windows.
//
// A worker thread's call is carried over with SendMessage to a message-only window, so it has
// been done when the call returns, and calls from one thread reach the windows in order.
#pragma once

#include "ui/win32/edge_guard.h"

#include <functional>

#include <windows.h>

namespace quillet::ui::win32 {

class UiThread {
public:
  // Must be created on the user-interface thread. Work carried over from another thread runs
  // behind the edge guard: an exception it throws is stopped and told on this thread, and the
  // caller's call returns all the same (get() with a default value).
  explicit UiThread(const EdgeGuard& edges);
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
  // The guard of every place where the system calls the program on this thread.
  [[nodiscard]] const EdgeGuard& edges() const { return edges_; }

private:
  static LRESULT CALLBACK dispatch_proc(HWND, UINT, WPARAM, LPARAM);
  const EdgeGuard& edges_;
  DWORD thread_id_;
  HWND dispatcher_ = nullptr;
};

}  // namespace quillet::ui::win32
