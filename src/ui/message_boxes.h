// Standard modal message boxes. A box shown from the window's thread is modal to the active
// window; one shown from a worker thread has no owner window and blocks only that thread.
#pragma once

#include <string>
#include <string_view>

namespace quillet::ui {

// Values are the system's icon numbers.
enum class Icon { none = 0, error = 16, question = 32, warning = 48, information = 64 };
enum class Buttons { ok, ok_cancel };
enum class Answer { ok, cancel };

inline constexpr std::string_view default_caption = "信息：";

// The text and icon of an OK box with the default caption.
struct Message {
  std::string_view text;
  Icon icon = Icon::none;
  bool operator==(const Message&) const = default;
};

class MessageBoxes {
public:
  virtual ~MessageBoxes() = default;
  // Texts are GBK. Closing an OK/Cancel box counts as cancel.
  virtual Answer show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) = 0;

  void inform(std::string_view text, Icon icon = Icon::none) { show(text, default_caption, icon, Buttons::ok); }
  void inform(const Message& message) { inform(message.text, message.icon); }
  [[nodiscard]] bool confirm(std::string_view text, Icon icon) {
    return show(text, default_caption, icon, Buttons::ok_cancel) == Answer::ok;
  }
};

}  // namespace quillet::ui
