#include "settings/settings_page.h"

#include "settings/general_settings.h"

namespace quillet::settings {

SettingsPage::SettingsPage(ui::Services& services, log::ActivityLog& log, ui::Container& page,
                           const std::string& no_password_locker, SettingsPageLinks links)
    : services_(services),
      general_(services, log, page, links.general),
      entry_password_(services, log, page, no_password_locker),
      recovery_(services, log, page, std::move(links.recovery)),
      maintenance_(services, page, {links.general.window}) {}

void SettingsPage::load() {
  const std::string program_folder = services_.folders.program_folder();
  if (services_.files.exists(services_.files.join(program_folder, std::string(local_settings_marker)))) return;
  general_.load();
  recovery_.load();
}

}  // namespace quillet::settings
