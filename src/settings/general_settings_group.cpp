#include "settings/general_settings_group.h"

#include "log/log_view.h"
#include "ui/captioned_box.h"
#include "settings/general_settings.h"
#include "settings/setting_names.h"

#include <string>
#include <utility>

namespace quillet::settings {
namespace {

using ui::Kind;

// In page coordinates, inside the group box at 8, 6, 440 x 206.
constexpr int box_left = 24;
constexpr int label_left = 44;
constexpr int first_row_top = 34;
constexpr int row_height = 36;
constexpr ui::Rect limit_caption_at{24, 152, 110, 20};
constexpr ui::Rect limit_box_at{136, 148, 56, 24};
constexpr ui::Rect limit_unit_at{198, 152, 200, 20};

constexpr std::string_view update_check_caption = "启动时自动检查新版本（推荐）";
constexpr std::string_view update_check_label = "将Quillet与*.nez及*.nef文件进行关联";
constexpr std::string_view remember_position_caption = "退出时记录窗口位置，下次启动时恢复（不推荐）";
constexpr std::string_view remember_page_caption = "退出时记录正在使用的选项卡，下次启动时恢复";

}  // namespace

platform::FileType encrypted_file_type() { return {"Quillet.EncryptedFile", "Quillet加密文件", {".nef", ".nez"}}; }

GeneralSettingsGroup::GeneralSettingsGroup(platform::Services& services, log::ActivityLog& log, ui::Container& page,
                                           ui::Window& window)
    : services_(services), log_(log), window_(window) {
  update_box_ = &add_box(page, 0, update_check_caption, update_check_label, "update_check",
                         [this] { update_check_changed(update_box_->checked()); });
  position_box_ = &add_box(page, 1, remember_position_caption, remember_position_caption, "remember_position",
                           [this] { remember_position_changed(position_box_->checked()); });
  page_box_ = &add_box(page, 2, remember_page_caption, remember_page_caption, "remember_page",
                       [this] { remember_page_changed(page_box_->checked()); });

  page.add(ui::control_spec(Kind::label, "日志文件最多保存", limit_caption_at));
  limit_box_ = &page.add(ui::control_spec(Kind::edit, "500", limit_box_at, "log_limit"));
  page.add(ui::control_spec(Kind::label, "条记录（推荐500条）", limit_unit_at));
  limit_box_->on_change([this] {
    services_.settings.write_setting(names::log_limit, log::limit_from_text(limit_box_->text()));
  });
}

// A check box whose caption is covered by a label of its own; clicking either changes the box.
ui::Control& GeneralSettingsGroup::add_box(ui::Container& page, int row, std::string_view caption,
                                           std::string_view label, std::string_view name, ui::Handler on_change) {
  const int top = first_row_top + row * row_height;
  return ui::add_captioned_box(
      page, {label, {box_left, top, 17, 20}, {label_left, top + 2, 390, 20}, name, Kind::check_box, caption},
      std::move(on_change));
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

void GeneralSettingsGroup::load_general_settings(const LoadTargets& targets) {
  const std::string program_folder = services_.folders.program_folder();
  if (services_.files.exists(services_.files.join(program_folder, std::string(local_settings_marker)))) return;
  platform::SettingsStore& settings = services_.settings;

  if (settings.read_setting_text(names::update_check) == "1") update_box_->set_checked(true);

  if (settings.read_setting_text(names::save_window) == "1") {
    position_box_->set_checked(true);
    const ui::Rect at{settings.read_setting_number(names::window_left), settings.read_setting_number(names::window_top),
                      window_.width(), window_.height()};
    // A position on a monitor that is gone would put the window where nobody can reach it.
    if (position_reachable(at, services_.toolkit.monitors())) window_.move_to(at.left, at.top);
  }

  const std::string page = settings.read_setting_text(names::save_page);
  if (!page.empty()) {
    page_box_->set_checked(true);
    if (targets.show_page) targets.show_page(remembered_page(page, targets.page_count));
  }

  const std::int32_t limit = settings.read_setting_number(names::log_limit);
  if (limit != 0) {
    limit_box_->set_text(std::to_string(limit));
  } else {
    settings.write_setting(names::log_limit, std::int32_t{default_log_limit});
    limit_box_->set_text(std::to_string(default_log_limit));
  }

  const std::string question = settings.read_setting_text(names::recovery_question);
  if (!question.empty() && targets.recovery_question) targets.recovery_question->set_text(question);
}

}  // namespace quillet::settings
