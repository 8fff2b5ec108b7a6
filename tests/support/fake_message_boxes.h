// Message boxes for tests: each box is recorded and answered from a script.
#pragma once

#include "ui/message_boxes.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::ui {

struct ShownBox {
  std::string text;
  std::string caption;
  Icon icon = Icon::none;
  Buttons buttons = Buttons::ok;
};

class FakeMessageBoxes final : public MessageBoxes {
public:
  Answer show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) override {
    std::lock_guard lock(mutex_);
    shown_.push_back({std::string(text), std::string(caption), icon, buttons});
    if (answers_.empty()) return Answer::ok;
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }

  // The next OK/Cancel boxes get these answers in order; after that every box gets OK.
  void answer_next(Answer a) {
    std::lock_guard lock(mutex_);
    answers_.push_back(a);
  }
  [[nodiscard]] std::vector<ShownBox> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  [[nodiscard]] std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> t;
    for (const auto& b : shown_) t.push_back(b.text);
    return t;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    shown_.clear();
  }

private:
  mutable std::mutex mutex_;
  std::vector<ShownBox> shown_;
  std::deque<Answer> answers_;
};

}  // namespace quillet::ui
