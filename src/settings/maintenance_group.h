// The group "程序卸载及清理" of the settings page: reset the settings, reset the program (the
// settings and every file of the program folder but the program), and put a shortcut to the
// program on the desktop. The two resets close the main window.
#pragma once

#include "ui/group.h"
#include "ui/services.h"

#include <memory>

namespace quillet::settings {

// What the group needs of the main window.
struct MaintenanceLinks {
  ui::Window& window;  // closed by the two resets
};

class MaintenanceGroup {
public:
  static constexpr ui::GroupFrame frame{"程序卸载及清理", {460, 222, 441, 210}};

  // group: the container of the group (see ui/group.h).
  MaintenanceGroup(ui::Services& services, ui::Container& group, MaintenanceLinks links);
  MaintenanceGroup(const MaintenanceGroup&) = delete;
  MaintenanceGroup& operator=(const MaintenanceGroup&) = delete;

private:
  void reset();
  void reset_settings();
  void reset_program();
  void create_shortcut();

  ui::Services& services_;
  ui::Window& window_;
  // Held until the process ends: the clean script waits for it.
  std::unique_ptr<platform::File> clean_lock_;
};

}  // namespace quillet::settings
