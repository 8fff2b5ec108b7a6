// Page 4, "程序设置": its four groups, the loading of the stored settings into them when the main
// window is made, and the saving of what the window remembers as it closes.
#pragma once

#include "log/activity_log.h"
#include "settings/entry_password_group.h"
#include "settings/general_settings_group.h"
#include "settings/maintenance_group.h"
#include "settings/recovery_group.h"
#include "ui/services.h"

#include <string>

namespace quillet::settings {

// What the page needs of the main window.
struct SettingsPageLinks {
  GeneralSettingsLinks general;  // its window is the one the resets close
  RecoveryLinks recovery;
};

class SettingsPage {
public:
  // no_password_locker: the locker value that stands for no password on this machine.
  SettingsPage(ui::Services& services, log::ActivityLog& log, ui::Container& page,
               const std::string& no_password_locker, SettingsPageLinks links);

  // Fills the groups from the stored settings; nothing while the file "localset" is in the program
  // folder.
  void load();
  // As the window closes.
  void save() { general_.save(); }

  [[nodiscard]] const ui::Control& log_limit_box() const { return general_.log_limit_box(); }
  // The encryption format chosen in the general settings.
  [[nodiscard]] EncryptionFormatChoice& encryption_format() { return general_.encryption_format(); }

private:
  ui::Services& services_;
  // The four frames, made before the contents of any.
  ui::Group general_frame_;
  ui::Group entry_password_frame_;
  ui::Group recovery_frame_;
  ui::Group maintenance_frame_;
  GeneralSettingsGroup general_;
  EntryPasswordGroup entry_password_;
  RecoveryGroup recovery_;
  MaintenanceGroup maintenance_;
};

}  // namespace quillet::settings
