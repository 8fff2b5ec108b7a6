// From the process's start to the first window the user works with.
#pragma once

#include "app/main_window.h"
#include "app/process_state.h"
#include "ui/services.h"
#include "app/single_instance.h"
#include "settings/lock_window.h"

#include <memory>
#include <string_view>

namespace quillet::app {

inline constexpr std::string_view startup_caption = "Hushmark 正在启动...";
inline constexpr int startup_width = 420;
inline constexpr int startup_height = 276;
inline constexpr int startup_milliseconds = 1500;

class Application {
public:
  Application(ui::Services& services, ProcessState& state);

  // The start routine: the command line, the single-instance check, the start-up window and the
  // start-up decision. raw_command_line is the process's whole command line in GBK. A start with
  // files while another instance runs hands them to it and opens no window.
  void start(std::string_view raw_command_line);

  [[nodiscard]] MainWindow* main_window() { return main_.get(); }
  [[nodiscard]] ui::Window* startup_window() { return startup_.get(); }

private:
  void open_startup_window();
  void decide();
  void first_run();
  void open_main_window();
  // Files a later start handed over, on the window thread; false when they cannot be taken.
  bool take_handed_over(const std::vector<std::string>& paths);

  ui::Services& services_;
  ProcessState& state_;
  SingleInstance instance_;
  std::unique_ptr<ui::Window> startup_;
  std::unique_ptr<settings::LockWindow> lock_;
  std::unique_ptr<MainWindow> main_;
};

}  // namespace quillet::app
