/*
 * Builds the page's four frames and the group placed in each, then loads stored settings into the
 * general and recovery groups unless a marker file sits in the program folder.
 */
#include "settings/settings_page.h"

#include "settings/general_settings.h"

namespace quillet::settings {

// Members initialise in declaration order, so each frame exists before the group built inside it;
// the maintenance group gets only the window from the general links.
SettingsPage::SettingsPage(ui::Services& services, log::ActivityLog& log, ui::Container& page,
                           const std::string& no_password_locker, SettingsPageLinks links)
    : services_(services),
      general_frame_(page, GeneralSettingsGroup::frame),
      entry_password_frame_(page, EntryPasswordGroup::frame),
      recovery_frame_(page, RecoveryGroup::frame),
      maintenance_frame_(page, MaintenanceGroup::frame),
      general_(services, log, general_frame_, links.general),
      entry_password_(services, log, entry_password_frame_, no_password_locker),
      recovery_(services, log, recovery_frame_, std::move(links.recovery)),
      maintenance_(services, maintenance_frame_, {links.general.window}) {}

void SettingsPage::load() {
  const std::string program_folder = services_.folders.program_folder();
  if (services_.files.exists(services_.files.join(program_folder, std::string(local_settings_marker)))) return;
  general_.load();
  recovery_.load();
}

}  // namespace quillet::settings
