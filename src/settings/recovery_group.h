// The group "密码找回" of the settings page: save and clear the recovery question, and give back
// the password of the last encryption to a user who answers it.
#pragma once

#include "log/activity_log.h"
#include "ui/group.h"
#include "ui/services.h"
#include "settings/remembered_password.h"

#include <functional>
#include <string>

namespace quillet::settings {

// What the group needs of the main window.
struct RecoveryLinks {
  // Shows the page of that kind of encryption without touching the page labels.
  std::function<void(PasswordKind kind)> show_page;
  // Then puts the password into both of that page's password boxes (put_recovered_password).
  std::function<void(PasswordKind kind, const std::string& password)> fill_passwords;
};

class RecoveryGroup {
public:
  static constexpr ui::GroupFrame frame{"密码找回", {8, 222, 440, 210}};

  // group: the container of the group (see ui/group.h).
  RecoveryGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group, RecoveryLinks links);
  RecoveryGroup(const RecoveryGroup&) = delete;
  RecoveryGroup& operator=(const RecoveryGroup&) = delete;

  // Shows the stored question in the question box.
  void load();

private:
  void save();
  void clear();
  void recover();

  ui::Services& services_;
  log::ActivityLog& log_;
  RecoveryLinks links_;
  ui::Control* question_ = nullptr;
  ui::Control* answer_ = nullptr;
  ui::Control* repeat_ = nullptr;
  ui::Control* no_log_ = nullptr;
};

}  // namespace quillet::settings
