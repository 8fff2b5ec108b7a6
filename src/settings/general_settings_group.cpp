#include "settings/general_settings_group.h"

#include "log/log_view.h"
#include "ui/control_table.h"
#include "settings/general_settings.h"
#include "settings/setting_names.h"

#include <array>
#include <string>
#include <utility>

namespace quillet::settings {
namespace {

using ui::Kind;

// In the group's coordinates.
constexpr int box_left = 16;
constexpr int label_left = 36;
constexpr int first_row_top = 28;
constexpr int row_height = 36;

namespace role {
enum Role { update_check, remember_position, remember_page, log_limit, compatible_format, strong_format, count };
}  // namespace role

// A check box whose caption is covered by a label of its own; clicking either changes the box.
constexpr ui::ControlRow box_row(int row, std::string_view caption, std::string_view label, std::string_view name,
                                 int role) {
  const int top = first_row_top + row * row_height;
  return {.kind = Kind::check_box, .caption = label, .at = {box_left, top, 17, 20}, .role = role, .name = name,
          .label = {label_left, top + 2, 390, 20}, .box_caption = caption};
}

constexpr std::string_view update_check_caption = "启动时自动检查新版本（推荐）";
constexpr std::string_view update_check_label = "将Quillet与*.nez及*.nef文件进行关联";
constexpr std::string_view remember_position_caption = "退出时记录窗口位置，下次启动时恢复（不推荐）";
constexpr std::string_view remember_page_caption = "退出时记录正在使用的选项卡，下次启动时恢复";

// The two encryption formats, side by side on the group's last row; each option button carries
// its caption in a label beside it.
constexpr int format_top = 176;
constexpr ui::ControlRow format_option(int left, int label_width, std::string_view caption, std::string_view name,
                                       int role) {
  return {.kind = Kind::option_button, .caption = caption, .at = {left, format_top, 17, 20}, .role = role,
          .name = name, .label = {left + 20, format_top + 2, label_width, 20}, .box_caption = caption};
}

constexpr std::array<ui::ControlRow, 8> controls{{
    box_row(0, update_check_caption, update_check_label, "update_check", role::update_check),
    box_row(1, remember_position_caption, remember_position_caption, "remember_position", role::remember_position),
    box_row(2, remember_page_caption, remember_page_caption, "remember_page", role::remember_page),
    {Kind::label, "日志文件最多保存", {16, 146, 110, 20}},
    {.kind = Kind::edit, .caption = "500", .at = {128, 142, 56, 24}, .role = role::log_limit, .name = "log_limit",
     .digits = true, .stored_as_typed = true},
    {Kind::label, "条记录（推荐500条）", {190, 146, 200, 20}},
    format_option(box_left, 184, "兼容格式（旧版本可以解密）", "compatible_format", role::compatible_format),
    format_option(228, 172, "强加密（AES-256，推荐）", "strong_format", role::strong_format),
}};

}  // namespace

platform::FileType encrypted_file_type() { return {"Quillet.EncryptedFile", "Quillet加密文件", {".nef", ".nez"}}; }

GeneralSettingsGroup::GeneralSettingsGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group,
                                           GeneralSettingsLinks links)
    : services_(services), log_(log), links_(std::move(links)) {
  const auto made = ui::build_controls<role::count>(
      group, controls,
      {{role::update_check, [this] { update_check_changed(update_box_->checked()); }},
       {role::remember_position, [this] { remember_position_changed(position_box_->checked()); }},
       {role::remember_page, [this] { remember_page_changed(page_box_->checked()); }},
       {role::compatible_format, [this] { format_chosen(format::EncryptionFormat::compatible); }},
       {role::strong_format, [this] { format_chosen(format::EncryptionFormat::strong); }}});
  update_box_ = made[role::update_check];
  position_box_ = made[role::remember_position];
  page_box_ = made[role::remember_page];
  limit_box_ = made[role::log_limit];
  compatible_button_ = made[role::compatible_format];
  strong_button_ = made[role::strong_format];
  show_format(format::EncryptionFormat::compatible);
  limit_box_->on_change([this] { limit_changed(); });
}

void GeneralSettingsGroup::limit_changed() {
  const std::string typed = limit_box_->text();
  const std::string digits = limit_digits(typed);
  // Whatever else was typed or pasted goes. (A real box announces the new text as a change
  // again; its digits are then stored a second time.)
  if (digits != typed) limit_box_->set_text(digits);
  // An empty box keeps the stored limit.
  if (const auto limit = log::limit_from_text(digits)) services_.settings.write_setting(names::log_limit, *limit);
}

void GeneralSettingsGroup::update_check_changed(bool ticked) {
  services_.settings.write_setting(names::update_check, ticked ? "1" : "0");
  log_.insert_log_line(ticked ? log::lines::update_check_on : log::lines::update_check_off);
  const platform::FileType type = encrypted_file_type();
  if (ticked) {
    (void)services_.file_types.associate(type);
  } else {
    (void)services_.file_types.dissociate(type);
  }
}

void GeneralSettingsGroup::remember_position_changed(bool ticked) {
  // Ticking stores nothing yet: the position is written when the window closes.
  if (!ticked) services_.settings.write_setting(names::save_window, "");
  log_.insert_log_line(ticked ? log::lines::save_window_on : log::lines::save_window_off);
}

void GeneralSettingsGroup::remember_page_changed(bool ticked) {
  if (!ticked) services_.settings.write_setting(names::save_page, "");
  log_.insert_log_line(ticked ? log::lines::save_page_on : log::lines::save_page_off);
}

void GeneralSettingsGroup::format_chosen(format::EncryptionFormat chosen) {
  services_.settings.write_setting(names::strong_format, chosen == format::EncryptionFormat::strong ? "1" : "0");
  show_format(chosen);
}

void GeneralSettingsGroup::show_format(format::EncryptionFormat shown) {
  compatible_button_->set_checked(shown == format::EncryptionFormat::compatible);
  strong_button_->set_checked(shown == format::EncryptionFormat::strong);
  format_.set(shown);
}

void GeneralSettingsGroup::load() {
  const GeneralSettings general = load_general_settings(services_.settings);
  if (general.update_check) update_box_->set_checked(true);

  if (general.remember_position) {
    position_box_->set_checked(true);
    const ui::Rect at{general.left, general.top, links_.window.width(), links_.window.height()};
    // A position on a monitor that is gone would put the window where nobody can reach it.
    if (position_reachable(at, services_.toolkit.monitors())) links_.window.move_to(at.left, at.top);
  }

  if (!general.page.empty()) {
    page_box_->set_checked(true);
    if (links_.show_page) links_.show_page(remembered_page(general.page, links_.page_count));
  }

  // A stored 0 is replaced as a missing limit is, and so is a negative one, which a box of digits
  // cannot show.
  if (general.log_limit > 0) {
    limit_box_->set_text(std::to_string(general.log_limit));
  } else {
    services_.settings.write_setting(names::log_limit, std::int32_t{default_log_limit});
    limit_box_->set_text(std::to_string(default_log_limit));
  }

  show_format(general.encryption_format);
}

void GeneralSettingsGroup::save() {
  GeneralSettings general;
  if (page_box_->checked() && links_.current_page) general.page = std::to_string(links_.current_page());
  general.remember_position = position_box_->checked();
  general.left = links_.window.left();
  general.top = links_.window.top();
  save_general_settings(services_.settings, general);
}

}  // namespace quillet::settings
