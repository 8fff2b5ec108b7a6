// The places where the system calls into the program: window procedures, subclass procedures,
// the drop target and the dispatcher of the user-interface thread. An exception must never pass
// one of them, since the system's own frames lie between it and any handler further up. Each of
// them runs the program's work through the one guard of its toolkit, which stops the exception
// and tells the user once, in one message box: a handler that fails at every tick or every paint
// must not bury the screen in boxes. The box names no detail of the failure, so nothing the user
// typed can show up in it, and nothing is written anywhere else.
#pragma once

#include "ui/message_boxes.h"

#include <atomic>
#include <string_view>
#include <utility>

namespace quillet::ui::win32 {

inline constexpr std::string_view failure_text = "程序内部出错，刚才的操作没有完成。";

class EdgeGuard {
public:
  explicit EdgeGuard(ui::MessageBoxes& boxes) : boxes_(boxes) {}
  EdgeGuard(const EdgeGuard&) = delete;
  EdgeGuard& operator=(const EdgeGuard&) = delete;

  // Runs work; false when it ended in an exception, which has been stopped here.
  template <typename Work>
  bool run(Work&& work) const noexcept {
    try {
      std::forward<Work>(work)();
      return true;
    } catch (...) {
      failed();
      return false;
    }
  }

private:
  void failed() const noexcept;

  ui::MessageBoxes& boxes_;
  mutable std::atomic<bool> told_{false};
};

}  // namespace quillet::ui::win32
