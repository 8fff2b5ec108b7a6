#include "app/startup.h"

#include "app/command_line.h"
#include "help/user_guide.h"
#include "settings/identification.h"
#include "settings/key_settings.h"
#include "settings/setting_names.h"

namespace quillet::app {
namespace {

constexpr std::string_view tampered_message =
    "您的程序进入密码可能已经被恶意破坏！\r\n请进入程序程序并查看日志，以确定非法操作是否给您带来危害！";
constexpr std::string_view tampered_caption = "严重问题！";
constexpr std::string_view first_run_message = "首次运行程序，请务必阅读程序说明！";

}  // namespace

Application::Application(ui::Services& services, ProcessState& state)
    : services_(services),
      state_(state),
      instance_(services.files, services.folders, services.instance_lock, services.boxes) {}

void Application::start(std::string_view raw_command_line) {
  state_.command_line_files = parse_command_line(raw_command_line);
  state_.started_with_files = !state_.command_line_files.empty();
  const SingleInstance::Claim claim = instance_.claim(state_.command_line_files);
  // The instance that runs has the files: this start ends without a window.
  if (claim == SingleInstance::Claim::handed_over) return;
  open_startup_window();
  if (claim == SingleInstance::Claim::another_runs) {
    instance_.tell_another_runs();
    return;
  }
  instance_.take_handed_over([this](const std::vector<std::string>& paths) { return take_handed_over(paths); });
  decide();
}

bool Application::take_handed_over(const std::vector<std::string>& paths) {
  if (main_) {
    // A window that has closed is one whose process is ending: it takes nothing.
    if (!main_->is_open()) return false;
    main_->take_command_line_files(paths);
    main_->bring_to_front();  // the user has just asked for these files
    return true;
  }
  // Before the main window (behind the lock window or a start-up box): it shows them as it opens.
  state_.command_line_files.insert(state_.command_line_files.end(), paths.begin(), paths.end());
  state_.started_with_files = !state_.command_line_files.empty();
  return true;
}

void Application::open_startup_window() {
  ui::WindowSpec args;
  args.caption = startup_caption;
  args.width = startup_width;
  args.height = startup_height;
  args.activates = false;
  startup_ = services_.toolkit.create_window(args);

  // The picture fills the window and carries the program's name.
  auto background = ui::control_spec(ui::Kind::picture, "", {0, 0, startup_width, startup_height}, "startup_picture");
  background.picture = "STARTUP";
  startup_->add(background);

  startup_->show();
  startup_->after(startup_milliseconds, [this] { startup_->close(); });
}

void Application::decide() {
  const crypto::KeyTexts keys = settings::key_texts_from(services_.settings);
  state_.identification_code =
      settings::identification_code(services_.machine.disk_serial(), services_.machine.processor_id());
  state_.no_password_locker_value = settings::locker_value(state_.identification_code, keys.locker_key);

  const std::string locker = services_.settings.read_setting_text(settings::names::locker);
  if (!locker.empty() && locker != state_.no_password_locker_value) {
    // An entry password is set: the main window opens only from the lock window.
    lock_ = std::make_unique<settings::LockWindow>(services_, [this] { open_main_window(); });
    lock_->show();
    return;
  }
  if (locker.empty()) {
    if (services_.settings.read_setting_text(settings::names::first_run) == "0") {
      services_.boxes.show(tampered_message, tampered_caption, ui::Icon::warning, ui::Buttons::ok);
      services_.settings.write_setting(settings::names::locker, state_.no_password_locker_value);
    }
    if (services_.settings.read_setting_text(settings::names::first_run).empty()) first_run();
  }
  open_main_window();
}

void Application::first_run() {
  services_.boxes.inform(first_run_message);
  const std::string readme = services_.files.join(services_.folders.program_folder(), "readme.txt");
  (void)platform::write_whole_file(services_.files, readme, help::user_guide_text(), platform::Existing::replace);
  services_.shell.open(readme);
  services_.settings.write_setting(settings::names::locker, state_.no_password_locker_value);
  services_.settings.write_setting(settings::names::first_run, "0");
}

void Application::open_main_window() {
  main_ = std::make_unique<MainWindow>(services_, state_);
  main_->show();
}

}  // namespace quillet::app
