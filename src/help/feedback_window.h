// The feedback window: composes a mail to the maker in the user's mail program.
#pragma once

#include "help/mail_link.h"
#include "ui/services.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillet::help {

inline constexpr std::string_view feedback_caption = "建议反馈";
inline constexpr int feedback_width = 520;
inline constexpr int feedback_height = 370;

class FeedbackWindow {
public:
  // Builds the window over owner and fills it: the identification code, which also becomes
  // program_code, and "\r\n来自" + the system name. Both are in place before the window shows, so
  // it never shows a half-filled box and has nothing running when it closes.
  FeedbackWindow(ui::Services& services, const ui::Window& owner, bool topmost, std::string& program_code);

  // Opens the window as a modal window of its owner.
  void show();
  [[nodiscard]] ui::Window& window() { return *window_; }
  // What the boxes hold now.
  [[nodiscard]] FeedbackMessage message() const;

private:
  void build();
  void send();

  ui::Services& services_;
  std::unique_ptr<ui::Window> window_;
  ui::Control* name_ = nullptr;
  ui::Control* code_ = nullptr;
  ui::Control* subject_ = nullptr;
  ui::Control* content_ = nullptr;
};

}  // namespace quillet::help
