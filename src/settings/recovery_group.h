// The group "密码找回" of the settings page: save and clear the recovery question, and give back
// the password of the last encryption to a user who answers it.
#pragma once

#include "log/activity_log.h"
#include "ui/services.h"
#include "settings/remembered_password.h"

#include <functional>
#include <string>

namespace quillet::settings {

class RecoveryGroup {
public:
  // page: the settings page, on which the group box stands.
  RecoveryGroup(platform::Services& services, log::ActivityLog& log, ui::Container& page);
  RecoveryGroup(const RecoveryGroup&) = delete;
  RecoveryGroup& operator=(const RecoveryGroup&) = delete;

  // Set by the main window. show_page shows the page of that kind of encryption without touching
  // the page labels; fill_passwords then puts the password into both of that page's password
  // boxes (put_recovered_password).
  std::function<void(PasswordKind kind)> show_page;
  std::function<void(PasswordKind kind, const std::string& password)> fill_passwords;

  // The question box, which shows the stored question when the window is made.
  [[nodiscard]] ui::Control& question_box() { return *question_; }

private:
  void save();
  void clear();
  void recover();

  platform::Services& services_;
  log::ActivityLog& log_;
  ui::Control* question_ = nullptr;
  ui::Control* answer_ = nullptr;
  ui::Control* repeat_ = nullptr;
  ui::Control* no_log_ = nullptr;
};

}  // namespace quillet::settings
