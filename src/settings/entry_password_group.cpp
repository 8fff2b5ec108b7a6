#include "settings/entry_password_group.h"

#include "settings/entry_password.h"
#include "ui/captioned_box.h"

namespace quillet::settings {
namespace {

using platform::Icon;
using ui::Kind;

constexpr std::string_view incomplete_message = "您的密码两次输入不一致或者没有填写完整，请查证！";
constexpr std::string_view saved_message = "设置成功！";
constexpr std::string_view save_failed_message = "设置失败，写入注册表失败！";
constexpr std::string_view nothing_set_message = "您没有设置进入程序密码，无需清除！";
constexpr std::string_view password_missing_message = "您之前已经设置过密码，请先输入原始密码！";
constexpr std::string_view password_wrong_message = "您的原始密码输入错误，请检查！";
constexpr std::string_view cleared_message = "清除成功！";
constexpr std::string_view clear_failed_message = "清除失败！";

// In page coordinates, inside the group box at 460, 6, 441 x 206.
constexpr int left = 480;
constexpr int box_width = 260;
constexpr int button_left = 764;
constexpr int button_width = 120;
constexpr int button_height = 40;

}  // namespace

EntryPasswordGroup::EntryPasswordGroup(platform::Services& services, log::ActivityLog& log, ui::Container& page,
                                       std::string no_password_locker)
    : services_(services), log_(log), no_password_locker_(std::move(no_password_locker)) {
  page.add(ui::control_spec(Kind::label, "请输入密码：", {left, 34, box_width, 20}));
  auto password = ui::control_spec(Kind::edit, "", {left, 56, box_width, 24}, "entry_password");
  password.masked = true;
  password_ = &page.add(password);
  page.add(ui::control_spec(Kind::label, "请重复输入密码：", {left, 92, box_width, 20}));
  auto repeat = ui::control_spec(Kind::edit, "", {left, 114, box_width, 24}, "entry_repeat");
  repeat.masked = true;
  repeat_ = &page.add(repeat);
  constexpr ui::Rect show_at{left, 156, 17, 20};
  constexpr ui::Rect no_log_at{left + 110, 156, 17, 20};
  show_password_ = &ui::add_captioned_box(
      page, {"显示密码", show_at, ui::label_beside(show_at, 80), "entry_show_password"}, [this] { show_password(); });
  no_log_ = &ui::add_captioned_box(page, {"本次不计入日志", no_log_at, ui::label_beside(no_log_at, 130), "entry_no_log"});
  page.add(ui::control_spec(Kind::button, "保存密码", {button_left, 56, button_width, button_height}))
      .on_click([this] { save(); });
  page.add(ui::control_spec(Kind::button, "清除密码", {button_left, 106, button_width, button_height}))
      .on_click([this] { clear(); });
}

void EntryPasswordGroup::save() {
  switch (save_entry_password(services_.settings, password_->text(), repeat_->text())) {
    case SaveEntryOutcome::incomplete: services_.boxes.inform(incomplete_message, Icon::information); return;
    case SaveEntryOutcome::write_failed: services_.boxes.inform(save_failed_message, Icon::information); return;
    case SaveEntryOutcome::saved:
      services_.boxes.inform(saved_message, Icon::information);
      if (!no_log_->checked()) log_.insert_log_line(log::lines::entry_password_set);
      return;
  }
}

void EntryPasswordGroup::clear() {
  switch (clear_entry_password(services_.settings, no_password_locker_, password_->text())) {
    case ClearEntryOutcome::nothing_set: services_.boxes.inform(nothing_set_message, Icon::information); return;
    case ClearEntryOutcome::password_missing: services_.boxes.inform(password_missing_message, Icon::error); return;
    case ClearEntryOutcome::password_wrong: services_.boxes.inform(password_wrong_message, Icon::error); return;
    case ClearEntryOutcome::write_failed: services_.boxes.inform(clear_failed_message, Icon::information); return;
    case ClearEntryOutcome::cleared:
      services_.boxes.inform(cleared_message, Icon::information);
      if (!no_log_->checked()) log_.insert_log_line(log::lines::entry_password_cleared);
      return;
  }
}

void EntryPasswordGroup::show_password() {
  const bool plain = show_password_->checked();
  password_->set_masked(!plain);
  repeat_->set_masked(!plain);
}

}  // namespace quillet::settings
