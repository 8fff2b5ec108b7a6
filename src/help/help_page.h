// Page 5, "帮助关于": the group "程序说明" (introduction, the link to the user guide, the update
// summary, the cat and the about text) and the group "建议反馈" (feedback by mail or web page,
// and the identification code).
#pragma once

#include "help/feedback_window.h"
#include "ui/services.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillet::help {

// What the page needs of the main window around it.
struct HelpPageLinks {
  const ui::Window& window;             // owns the feedback window
  const ui::Control& stay_on_top;       // the main window's stay-on-top box
  std::function<void()> show_text_page;  // page 0, with its page label highlighted
  // Replaces the whole text of the text page's editor, without asking.
  std::function<void(std::string_view text)> replace_editor_text = {};
};

class HelpPage {
public:
  // program_code is the program-wide copy of the identification code, which the feedback window
  // renews.
  HelpPage(ui::Services& services, ui::Container& page, HelpPageLinks links, std::string& program_code);

  // Fills the code box.
  void show_identification_code(std::string_view code);

private:
  void read_guide();
  void show_cat(std::string_view caption);
  void open_feedback_window();
  void open_web_page();
  void copy_code();

  ui::Services& services_;
  HelpPageLinks links_;
  std::string& program_code_;
  ui::Control* code_box_ = nullptr;
  std::unique_ptr<FeedbackWindow> feedback_;
};

}  // namespace quillet::help
