// A fresh folder per test with the Linux file system and recording message boxes.
#pragma once

#include "support/fake_message_boxes.h"
#include "platform/linux/linux_file_system.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillet::test_support {

class TempFolderTest : public ::testing::Test {
protected:
  [[nodiscard]] std::string path(const std::string& name) const { return folder_.path(name); }
  void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }
  [[nodiscard]] std::string read(const std::string& name) const { return folder_.read(name); }
  [[nodiscard]] std::set<std::string> names() const { return folder_.names(); }

  TempFolder folder_{"quillet-files"};
  platform::LinuxFileSystem files_;
  ui::FakeMessageBoxes boxes_;
};

}  // namespace quillet::test_support
