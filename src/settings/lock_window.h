// The lock window: while an entry password is set, the main window opens only after it has been
// typed here. Three wrong tries, and the fourth press closes the window.
#pragma once

#include "ui/services.h"
#include "settings/entry_password.h"

#include <functional>
#include <memory>
#include <string_view>

namespace quillet::settings {

inline constexpr std::string_view lock_caption = "输入进入程序密码：";
inline constexpr int lock_width = 405;
inline constexpr int lock_height = 220;

class LockWindow {
public:
  // on_unlocked runs once the right password has been typed, just before the window closes.
  LockWindow(ui::Services& services, std::function<void()> on_unlocked);
  LockWindow(const LockWindow&) = delete;
  LockWindow& operator=(const LockWindow&) = delete;

  void show();
  [[nodiscard]] ui::Window& window() { return *window_; }

private:
  void verify();

  ui::Services& services_;
  std::function<void()> on_unlocked_;
  std::unique_ptr<ui::Window> window_;
  ui::Control* password_ = nullptr;
  // Counted from the window's opening, so no change of its size gives fresh tries.
  LockAttempts attempts_;
};

}  // namespace quillet::settings
