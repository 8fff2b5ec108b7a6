// A fresh folder per test with the Linux file system and recording message boxes.
#pragma once

#include "support/fake_message_boxes.h"
#include "platform/linux/linux_file_system.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillet::core {

class TempFolder : public ::testing::Test {
protected:
  [[nodiscard]] std::string path(const std::string& name) const { return folder_.path(name); }
  void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }
  [[nodiscard]] std::string read(const std::string& name) const { return folder_.read(name); }
  [[nodiscard]] std::set<std::string> names() const { return folder_.names(); }

  test_support::TempFolder folder_{"quillet-core"};
  platform::LinuxFileSystem files_;
  platform::FakeMessageBoxes boxes_;
};

}  // namespace quillet::core
