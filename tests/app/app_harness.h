// A program folder and temporary folder on disk, with every other service faked.
#pragma once

#include "app/startup.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::app {

// Fixture base for the application tests. Each test builds its Application on the fake services
// and a fresh ProcessState, then reads what happened back through the references to the fakes
// below.
class AppHarness : public ::testing::Test {
protected:
  // Runs the start routine as the process would with this command line.
  Application& start(std::string_view command_line = "ravel.exe") {
    // Replaces any Application made before. A test can call start again to run a second start on
    // the same settings store, folder and fakes, and the earlier instance is destroyed first.
    app_ = std::make_unique<Application>(services_, state_);
    app_->start(command_line);
    return *app_;
  }
  ui::FakeWindow& main_window() { return toolkit_.window("Hushmark 3"); }
  std::filesystem::path program_file(const std::string& name) const { return root_ / "program" / name; }
  std::filesystem::path marker() const { return root_ / "temp" / "quillet.tmp"; }

  // Declared before the references that follow, because members are initialised in declaration
  // order. Each reference binds to a member of this object, so it must already exist.
  test_support::FakeServices fake_{"quillet-app"};
  test_support::TempFolder& folder_ = fake_.folder;
  const std::filesystem::path& root_ = fake_.root;
  platform::LinuxFileSystem& files_ = fake_.files;
  platform::FakeSettingsStore& settings_ = fake_.settings;
  ui::FakeMessageBoxes& boxes_ = fake_.boxes;
  ui::FakeFileDialogs& dialogs_ = fake_.dialogs;
  platform::FakeShell& shell_ = fake_.shell;
  platform::FakeMachineFacts& machine_ = fake_.machine;
  platform::FakeInstanceLock& lock_ = fake_.lock;
  ui::FakeToolkit& toolkit_ = fake_.toolkit;
  platform::FakeFileTypes& file_types_ = fake_.file_types;
  ui::Services& services_ = fake_.services;
  ProcessState state_;
  std::unique_ptr<Application> app_;
};

}  // namespace quillet::app
