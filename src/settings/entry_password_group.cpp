/*
 * Builds the entry-password group's controls from a table, and turns each outcome of saving or
 * clearing into a message box. A successful save or clear also writes an activity log line unless
 * the no-log box is ticked.
 */
#include "settings/entry_password_group.h"

#include "settings/entry_password.h"
#include "ui/captioned_box.h"
#include "ui/control_table.h"

#include <array>

namespace quillet::settings {
namespace {

using ui::Icon;
using ui::Kind;

// The messages for each outcome of saving and clearing, named after the outcome they report.
constexpr std::string_view incomplete_message = "您的密码两次输入不一致或者没有填写完整，请查证！";
constexpr std::string_view saved_message = "设置成功！";
constexpr std::string_view save_failed_message = "设置失败，写入注册表失败！";
constexpr std::string_view nothing_set_message = "您没有设置进入程序密码，无需清除！";
constexpr std::string_view password_missing_message = "您之前已经设置过密码，请先输入原始密码！";
constexpr std::string_view password_wrong_message = "您的原始密码输入错误，请检查！";
constexpr std::string_view cleared_message = "清除成功！";
constexpr std::string_view clear_failed_message = "清除失败！";

// In the group's coordinates.
constexpr int left = 20;
// The boxes span 20 to 280 and the buttons start at 304, which leaves a 24-pixel gap.
constexpr int box_width = 260;
constexpr int button_left = 304;
constexpr int button_width = 120;
constexpr int button_height = 40;
// Both check boxes share the row at top 150, with the no-log box 110 to the right of the show box.
constexpr ui::Rect show_at{left, 150, 17, 20};
constexpr ui::Rect no_log_at{left + 110, 150, 17, 20};

namespace role {
// These index the array of made controls, and count sets its size, so a new role goes before
// count.
enum Role { password, repeat, show_password, no_log, save_button, clear_button, count };
}  // namespace role

constexpr std::array<ui::ControlRow, 8> controls{{
    {Kind::label, "请输入密码：", {left, 28, box_width, 20}},
    {Kind::edit, "", {left, 50, box_width, 24}, role::password, "entry_password", true},
    {Kind::label, "请重复输入密码：", {left, 86, box_width, 20}},
    {Kind::edit, "", {left, 108, box_width, 24}, role::repeat, "entry_repeat", true},
    {.kind = Kind::check_box, .caption = "显示密码", .at = show_at, .role = role::show_password,
     .name = "entry_show_password", .label = ui::label_beside(show_at, 80)},
    {.kind = Kind::check_box, .caption = "本次不计入日志", .at = no_log_at, .role = role::no_log,
     .name = "entry_no_log", .label = ui::label_beside(no_log_at, 130)},
    {Kind::button, "保存密码", {button_left, 50, button_width, button_height}, role::save_button},
    {Kind::button, "清除密码", {button_left, 100, button_width, button_height}, role::clear_button},
}};

}  // namespace

EntryPasswordGroup::EntryPasswordGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group,
                                       std::string no_password_locker)
    : services_(services), log_(log), no_password_locker_(std::move(no_password_locker)) {
  // Only the show box and the two buttons get click handlers; the password boxes and the no-log
  // box are read when a button is pressed.
  const auto made = ui::build_controls<role::count>(group, controls,
                                                    {{role::show_password, [this] { passwords_.follow_show_box(); }},
                                                     {role::save_button, [this] { save(); }},
                                                     {role::clear_button, [this] { clear(); }}});
  passwords_ = {made[role::password], made[role::repeat], made[role::show_password]};
  no_log_ = made[role::no_log];
}

void EntryPasswordGroup::save() {
  // Both boxes are read at the press; save_entry_password checks whether they agree.
  switch (save_entry_password(services_.settings, passwords_.password->text(), passwords_.repeat->text())) {
    case SaveEntryOutcome::incomplete: services_.boxes.inform(incomplete_message, Icon::information); return;
    case SaveEntryOutcome::write_failed: services_.boxes.inform(save_failed_message, Icon::information); return;
    case SaveEntryOutcome::saved:
      services_.boxes.inform(saved_message, Icon::information);
      // Logged only after a successful write, and skipped while the no-log box is ticked.
      if (!no_log_->checked()) log_.insert_log_line(log::lines::entry_password_set);
      return;
  }
}

void EntryPasswordGroup::clear() {
  // Only the first box is read as the password to clear; the repeat box plays no part.
  switch (clear_entry_password(services_.settings, no_password_locker_, passwords_.password->text())) {
    case ClearEntryOutcome::nothing_set: services_.boxes.inform(nothing_set_message, Icon::information); return;
    // Missing and wrong passwords get the error icon; every other outcome, failures included, gets
    // the information icon.
    case ClearEntryOutcome::password_missing: services_.boxes.inform(password_missing_message, Icon::error); return;
    case ClearEntryOutcome::password_wrong: services_.boxes.inform(password_wrong_message, Icon::error); return;
    case ClearEntryOutcome::write_failed: services_.boxes.inform(clear_failed_message, Icon::information); return;
    case ClearEntryOutcome::cleared:
      services_.boxes.inform(cleared_message, Icon::information);
      if (!no_log_->checked()) log_.insert_log_line(log::lines::entry_password_cleared);
      return;
  }
}

}  // namespace quillet::settings
