/*
 * Lays out the group's labels, boxes, check box and three buttons from one table, and keeps
 * pointers to the four controls it reads later. save and clear pass the box texts to the
 * password_recovery functions and turn each outcome into a message. Each writes a log line only on
 * success, and only while the no-log box is unticked. recover checks the answer the same way, then
 * fetches the kind and password of the last encryption and hands them to the main window through
 * links_. load only fills the question box from the stored question.
 */
#include "settings/recovery_group.h"

#include "format/text_cipher.h"
#include "settings/setting_names.h"
#include "ui/captioned_box.h"
#include "ui/control_table.h"
#include "settings/password_recovery.h"

#include <array>

namespace quillet::settings {
namespace {

using ui::Icon;
using ui::Kind;

constexpr std::string_view already_set_message = "您之前已经设置过了，请先清除原来的，再重新设置！";
constexpr std::string_view incomplete_message = "请完整输入所有内容，并确保两次问题答案的输入一致！";
constexpr std::string_view question_not_written_message = "保存密保问题失败！";
constexpr std::string_view answer_not_written_message = "保存密保答案失败！";
constexpr std::string_view saved_message = "保存密保成功！";
constexpr std::string_view clear_not_set_message = "您并没有设置密保，无需设置！";
constexpr std::string_view clear_answer_wrong_message = "清除密保失败，原始密保验证失败或没有输入！";
constexpr std::string_view clear_failed_message = "清除密保失败，写注册表失败！";
constexpr std::string_view cleared_message = "清除密保成功！";
constexpr std::string_view recover_not_set_message = "貌似您还没有设置过密码保护，目前暂时不可用！";
constexpr std::string_view answer_missing_message = "请先输入密保答案再继续操作！";
constexpr std::string_view answer_wrong_message = "密保答案输入错误，请重新输入！";
constexpr std::string_view text_recovered_message = "上次你使用的是文本加密，选择解密文本即可...";
constexpr std::string_view file_recovered_message = "上次你使用的是文件加密，选择开始加解密即可...";

// In the group's coordinates.
constexpr int left = 16;
// The worked layout is left 16 + half 196 + gap 16 = 228 for the right column. 228 + 196 = 424
// equals left + 408, so both answer columns end where the question box ends.
constexpr int half = 196;  // width of the answer boxes
constexpr int right = left + half + 16;

constexpr int button_top = 164;
constexpr int button_width = 128;
constexpr int button_height = 36;
// Used both for the check box and as the base of its side label, so moving it moves both.
constexpr ui::Rect no_log_at{left, 136, 17, 20};

namespace role {
// The values index the array build_controls returns, and count sets its size. A new role must go
// before count.
enum Role { question, answer, repeat, no_log, recover_button, save_button, clear_button, count };
}  // namespace role

// Buttons start at left, left + 140 and left + 280, each 128 wide. That leaves 12-pixel gaps, and
// the last button ends at 424 like the boxes.
constexpr std::array<ui::ControlRow, 10> controls{{
    {Kind::label, "请输入密码找回问题：", {left, 26, 408, 20}},
    {Kind::edit, "", {left, 48, 408, 24}, role::question, "recovery_question"},
    {Kind::label, "请输入密码找回答案：", {left, 82, half, 20}},
    {Kind::edit, "", {left, 104, half, 24}, role::answer, "recovery_answer"},
    {Kind::label, "请重复输入密码找回答案：", {right, 82, half, 20}},
    {Kind::edit, "", {right, 104, half, 24}, role::repeat, "recovery_repeat"},
    {.kind = Kind::check_box, .caption = "本次不计入日志", .at = no_log_at, .role = role::no_log,
     .name = "recovery_no_log", .label = ui::label_beside(no_log_at, 130)},
    {Kind::button, "找回密码", {left, button_top, button_width, button_height}, role::recover_button},
    {Kind::button, "保存密保", {left + 140, button_top, button_width, button_height}, role::save_button},
    {Kind::button, "清除密保", {left + 280, button_top, button_width, button_height}, role::clear_button},
}};

}  // namespace

RecoveryGroup::RecoveryGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group,
                             RecoveryLinks links)
    : services_(services), log_(log), links_(std::move(links)) {
  const auto made = ui::build_controls<role::count>(group, controls,
                                                    {{role::recover_button, [this] { recover(); }},
                                                     {role::save_button, [this] { save(); }},
                                                     {role::clear_button, [this] { clear(); }}});
  // These four are the only controls read later; the buttons are reached only through their
  // callbacks.
  question_ = made[role::question];
  answer_ = made[role::answer];
  repeat_ = made[role::repeat];
  no_log_ = made[role::no_log];
}

void RecoveryGroup::load() {
  const std::string question = services_.settings.read_setting_text(names::recovery_question);
  // An empty stored question leaves whatever the box already holds.
  if (!question.empty()) question_->set_text(question);
}

void RecoveryGroup::save() {
  // Only save reads the repeat box. clear and recover use the answer box alone, and no function
  // here reads the question box's text except through save.
  switch (save_recovery(services_.settings, question_->text(), answer_->text(), repeat_->text())) {
    case SaveRecoveryOutcome::already_set: services_.boxes.inform(already_set_message, Icon::information); return;
    case SaveRecoveryOutcome::incomplete: services_.boxes.inform(incomplete_message, Icon::information); return;
    case SaveRecoveryOutcome::question_not_written:
      services_.boxes.inform(question_not_written_message, Icon::information);
      return;
    case SaveRecoveryOutcome::answer_not_written:
      services_.boxes.inform(answer_not_written_message, Icon::information);
      return;
    case SaveRecoveryOutcome::saved:
      services_.boxes.inform(saved_message, Icon::information);
      if (!no_log_->checked()) log_.insert_log_line(log::lines::recovery_set);
      return;
  }
}

void RecoveryGroup::clear() {
  // The answer box must hold the current answer; a wrong or empty one both give answer_wrong here.
  switch (clear_recovery(services_.settings, answer_->text())) {
    case ClearRecoveryOutcome::not_set: services_.boxes.inform(clear_not_set_message, Icon::information); return;
    case ClearRecoveryOutcome::answer_wrong:
      services_.boxes.inform(clear_answer_wrong_message, Icon::information);
      return;
    case ClearRecoveryOutcome::write_failed: services_.boxes.inform(clear_failed_message, Icon::information); return;
    case ClearRecoveryOutcome::cleared:
      services_.boxes.inform(cleared_message, Icon::information);
      if (!no_log_->checked()) log_.insert_log_line(log::lines::recovery_cleared);
      return;
  }
}

void RecoveryGroup::recover() {
  switch (check_recovery_answer(services_.settings, answer_->text())) {
    case AnswerCheck::not_set: services_.boxes.inform(recover_not_set_message, Icon::error); return;
    case AnswerCheck::answer_missing: services_.boxes.inform(answer_missing_message, Icon::information); return;
    case AnswerCheck::answer_wrong: services_.boxes.inform(answer_wrong_message, Icon::error); return;
    // Only a right answer goes on to the remembered password.
    case AnswerCheck::right: break;
  }
  const PasswordKind kind = remembered_kind(services_.settings);
  // Returns silently after a right answer when nothing has been encrypted yet, showing no message.
  if (kind == PasswordKind::none) return;  // nothing encrypted yet

  // The page is shown before the password is opened, so even on failure the user lands on that
  // page with its boxes emptied.
  if (links_.show_page) links_.show_page(kind);
  const bool text = kind == PasswordKind::text;
  // Read once, so both the failure and the success paths follow the same tick.
  const bool log = !no_log_->checked();
  const auto password = recall_password(services_);
  if (!password) {
    // A remembered password that cannot be opened leaves the boxes empty, after the same message
    // as any other text that does not open, and nothing is said to have been recovered.
    services_.boxes.inform(format::wrong_password_message, Icon::warning);
    // An empty string clears both password boxes of the shown page.
    if (links_.fill_passwords) links_.fill_passwords(kind, std::string());
    if (log) {
      log_.insert_log_line(text ? log::lines::text_password_not_recovered : log::lines::file_password_not_recovered);
    }
    return;
  }
  if (links_.fill_passwords) links_.fill_passwords(kind, *password);
  services_.boxes.inform(text ? text_recovered_message : file_recovered_message, Icon::information);
  if (log) log_.insert_log_line(text ? log::lines::text_password_recovered : log::lines::file_password_recovered);
}

}  // namespace quillet::settings
