/*
 * Builds the modal feedback window and fills in the identification code and the system's name; on
 * send it hands the four fields to the shell as a mail link. build must run before the constructor
 * writes into the boxes, because build is what sets the control pointers.
 */
#include "help/feedback_window.h"

#include "help/system_name.h"
#include "settings/identification.h"

#include <array>

namespace quillet::help {
namespace {

using ui::Kind;

// One captioned single-line box: its caption, starting text, vertical position, width and control
// name.
struct Box {
  std::string_view caption;
  std::string_view initial;
  int top;
  int width;
  std::string_view name;
};

// The one-line boxes with their captions; a caption sits 3 pixels below the top of its box.
constexpr std::array<Box, 3> boxes{{
    {"您的称呼：", "", 44, 220, "feedback_name"},
    {"识 别 码：", "*", 76, 280, "feedback_code"},
    {"反馈主题：", "", 108, 300, "feedback_subject"},
}};
// Captions share one column and width, and every box starts at the same left edge just past them.
constexpr int caption_left = 20;
constexpr int caption_width = 74;
constexpr int box_left = 96;

constexpr std::string_view heading = "感谢您反馈信息，请确认您装有邮件客户端";
constexpr std::string_view picture = "FEEDBACK";

}  // namespace

FeedbackWindow::FeedbackWindow(ui::Services& services, const ui::Window& owner, bool topmost,
                               std::string& program_code)
    : services_(services) {
  ui::WindowSpec args;
  args.caption = feedback_caption;
  args.width = feedback_width;
  args.height = feedback_height;
  args.owner = &owner;
  args.corner_ellipse = 5;
  args.escape_closes = true;
  window_ = services_.toolkit.create_window(args);
  build();

  // program_code is an out parameter: the caller receives the code computed from the disk serial
  // and processor id, and that code replaces the "*" the code box was built with.
  program_code = settings::identification_code(services_.machine.disk_serial(), services_.machine.processor_id());
  code_->set_text(program_code);
  // The content box starts with a line break and then the name of the Windows version, so its text
  // begins on the second line.
  content_->set_text("\r\n来自" + std::string(system_name(services_.machine.windows_version())));
  window_->set_topmost(topmost);
}

void FeedbackWindow::build() {
  auto title = ui::control_spec(Kind::label, heading, {16, 8, 380, 22});
  title.bold = true;
  window_->add(title);
  auto back = ui::control_spec(Kind::label, "返回", {470, 8, 34, 22});
  back.color = ui::theme::highlight;
  back.link = true;
  window_->add(back).on_click([this] { window_->close(); });

  std::array<ui::Control*, boxes.size()> made{};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& box = boxes[i];
    // With its box's top at 44, the first caption sits at 47.
    window_->add(ui::control_spec(Kind::label, box.caption, {caption_left, box.top + 3, caption_width, 20}));
    made[i] = &window_->add(ui::control_spec(Kind::edit, box.initial, {box_left, box.top, box.width, 24}, box.name));
  }
  // These follow the order of boxes, so reordering that array would swap which control each field
  // reads.
  name_ = made[0];
  code_ = made[1];
  subject_ = made[2];
  window_->add(ui::control_spec(Kind::label, "反馈内容：", {caption_left, 143, caption_width, 20}));
  content_ = &window_->add(ui::control_spec(Kind::multiline_edit, "", {box_left, 140, 404, 176}, "feedback_content"));

  auto decoration = ui::control_spec(Kind::picture, "", {408, 36, 92, 96}, "feedback_picture");
  decoration.picture = picture;
  window_->add(decoration);
  window_->add(ui::control_spec(Kind::button, "发 送", {400, 326, 100, 30})).on_click([this] { send(); });
}

void FeedbackWindow::show() { window_->show_modal(); }

FeedbackMessage FeedbackWindow::message() const {
  // The boxes are read at the moment of the call, so send sees whatever the user has typed so far.
  return {name_->text(), code_->text(), subject_->text(), content_->text()};
}

void FeedbackWindow::send() { services_.shell.open(feedback_mail_link(message())); }

}  // namespace quillet::help
