// The group "常规设置" of the settings page: the update check box (which also ties .nef and .nez
// files to the program), the boxes that remember the window's position and page at exit, the
// log-limit box, and the option buttons of the encryption format; their loading when the main
// window is made and their saving as it closes.
#pragma once

#include "format/encryption_format.h"
#include "log/activity_log.h"
#include "settings/encryption_format_choice.h"
#include "ui/group.h"
#include "ui/services.h"

#include <functional>

namespace quillet::settings {

// The files the program opens when the user opens them in the shell.
[[nodiscard]] platform::FileType encrypted_file_type();

// What the group needs of the main window.
struct GeneralSettingsLinks {
  ui::Window& window;  // moved to the remembered position; its position is remembered
  std::function<void(int page)> show_page;  // without touching the page labels
  int page_count = 0;
  std::function<int()> current_page;
};

class GeneralSettingsGroup {
public:
  static constexpr ui::GroupFrame frame{"常规设置", {8, 6, 440, 206}};

  // group: the container of the group (see ui/group.h).
  GeneralSettingsGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group,
                       GeneralSettingsLinks links);

  // Ticks the boxes, moves the window and shows the page as remembered, fills the log-limit box
  // (storing 500 when no limit is stored), and selects the stored encryption format.
  void load();
  // Remembers the page and the window's position, where their boxes are ticked: as the window
  // closes.
  void save();

  // The log-limit box, which the log page reads each time the log is viewed.
  [[nodiscard]] const ui::Control& log_limit_box() const { return *limit_box_; }
  // The encryption format the option buttons select, which the text and file pages follow.
  [[nodiscard]] EncryptionFormatChoice& encryption_format() { return format_; }

private:
  void update_check_changed(bool ticked);
  void remember_position_changed(bool ticked);
  void remember_page_changed(bool ticked);
  // Keeps the digits of the log-limit box and stores the limit they make.
  void limit_changed();
  void format_chosen(format::EncryptionFormat chosen);
  // Selects the format's option button and puts the format in force.
  void show_format(format::EncryptionFormat shown);

  ui::Services& services_;
  log::ActivityLog& log_;
  GeneralSettingsLinks links_;
  ui::Control* update_box_ = nullptr;
  ui::Control* position_box_ = nullptr;
  ui::Control* page_box_ = nullptr;
  ui::Control* limit_box_ = nullptr;
  ui::Control* compatible_button_ = nullptr;
  ui::Control* strong_button_ = nullptr;
  EncryptionFormatChoice format_;
};

}  // namespace quillet::settings
