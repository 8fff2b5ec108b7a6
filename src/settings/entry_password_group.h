// The group "进入程序密码" of the settings page: save and clear the entry password, show the
// password boxes in plain. A saved password takes effect at the next start.
#pragma once

#include "log/activity_log.h"
#include "ui/password_boxes.h"
#include "ui/group.h"
#include "ui/services.h"

#include <string>

namespace quillet::settings {

class EntryPasswordGroup {
public:
  static constexpr ui::GroupFrame frame{"进入程序密码", {460, 6, 441, 206}};

  // group: the container of the group (see ui/group.h); no_password_locker: the locker value that
  // stands for no password on this machine.
  EntryPasswordGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group,
                     std::string no_password_locker);
  EntryPasswordGroup(const EntryPasswordGroup&) = delete;
  EntryPasswordGroup& operator=(const EntryPasswordGroup&) = delete;

private:
  void save();
  void clear();

  ui::Services& services_;
  log::ActivityLog& log_;
  std::string no_password_locker_;
  ui::PasswordBoxes passwords_;
  ui::Control* no_log_ = nullptr;
};

}  // namespace quillet::settings
