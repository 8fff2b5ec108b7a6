// The group "常规设置" of the settings page: the update check box (which also ties .nef and .nez
// files to the program), the boxes that remember the window's position and page at exit, and the
// log-limit box; and the loading of these settings when the main window is made.
#pragma once

#include "log/activity_log.h"
#include "ui/services.h"

#include <functional>

namespace quillet::settings {

// The files the program opens when the user opens them in the shell.
[[nodiscard]] platform::FileType encrypted_file_type();

class GeneralSettingsGroup {
public:
  // page: the settings page the group box sits on; window: the main window whose position is
  // remembered.
  GeneralSettingsGroup(platform::Services& services, log::ActivityLog& log, ui::Container& page, ui::Window& window);

  // What the load changes outside the group.
  struct LoadTargets {
    std::function<void(int page)> show_page;  // without touching the page labels
    int page_count = 0;
    ui::Control* recovery_question = nullptr;  // the recovery question box, where there is one
  };
  // Ticks the boxes, moves the window and shows the page as remembered, and fills the log-limit
  // box (storing 500 when no limit is stored). Does nothing while the file "localset" is in the
  // program folder.
  void load_general_settings(const LoadTargets& targets);

  [[nodiscard]] ui::Control& remember_position_box() { return *position_box_; }
  [[nodiscard]] ui::Control& remember_page_box() { return *page_box_; }
  [[nodiscard]] ui::Control& log_limit_box() { return *limit_box_; }

private:
  ui::Control& add_box(ui::Container& page, int row, std::string_view caption, std::string_view label,
                       std::string_view name, ui::Handler on_change);
  void update_check_changed(bool ticked);
  void remember_position_changed(bool ticked);
  void remember_page_changed(bool ticked);

  platform::Services& services_;
  log::ActivityLog& log_;
  ui::Window& window_;
  ui::Control* update_box_ = nullptr;
  ui::Control* position_box_ = nullptr;
  ui::Control* page_box_ = nullptr;
  ui::Control* limit_box_ = nullptr;
};

}  // namespace quillet::settings
