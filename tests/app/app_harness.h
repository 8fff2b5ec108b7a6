// A program folder and temporary folder on disk, with every other service faked.
#pragma once

#include "app/startup.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_dialogs.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_secrets.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_widgets.h"
#include "platform/linux/linux_file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::app {

class AppHarness : public ::testing::Test {
protected:
  AppHarness() {
    std::filesystem::create_directories(root_ / "program");
    std::filesystem::create_directories(root_ / "temp");
    std::filesystem::create_directories(root_ / "desktop");
  }

  // Runs the start routine as the process would with this command line.
  Application& start(std::string_view command_line = "ravel.exe") {
    app_ = std::make_unique<Application>(services_, state_);
    app_->start(command_line);
    return *app_;
  }
  ui::FakeWindow& main_window() { return toolkit_.window("Hushmark 3"); }
  std::filesystem::path program_file(const std::string& name) const { return root_ / "program" / name; }
  std::filesystem::path marker() const { return root_ / "temp" / "quillet.tmp"; }

  test_support::TempFolder folder_{"quillet-app"};
  const std::filesystem::path& root_ = folder_.root();
  platform::LinuxFileSystem files_;
  platform::FakeSettingsStore settings_;
  platform::FakeMessageBoxes boxes_;
  platform::FakeFileDialogs dialogs_;
  platform::FakeShell shell_;
  platform::FakeFolders folders_{(root_ / "program").string(), (root_ / "temp").string() + "/",
                                 (root_ / "desktop").string()};
  platform::FakeMachineFacts machine_;
  platform::FakeInstanceLock lock_;
  platform::FakeClipboard clipboard_;
  platform::FakeClock clock_;
  platform::FakeSecrets secrets_;
  ui::FakeToolkit toolkit_;
  ui::InlineJobLauncher jobs_;
  platform::Services services_{files_, settings_,  boxes_, dialogs_, shell_,   folders_, machine_,
                     lock_,  clipboard_, clock_, secrets_, toolkit_, jobs_};
  ProcessState state_;
  std::unique_ptr<Application> app_;
};

}  // namespace quillet::app
