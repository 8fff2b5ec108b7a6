// A fresh folder per test with the Linux file system and recording message boxes.
#pragma once

#include "platform/fake/fake_message_boxes.h"
#include "platform/linux/linux_file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace quillet::core {

// Each test gets its own folder under the system temporary directory, named by the process id and
// the test's name; SetUp removes anything left there first, and TearDown removes the folder.
class TempFolder : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("quillet-core-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  [[nodiscard]] std::string path(const std::string& name) const { return (root_ / name).string(); }

  // Written in binary, so the bytes land exactly as given, CRLF included.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  [[nodiscard]] std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    // Reads the whole file; a file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  [[nodiscard]] std::set<std::string> names() const {
    std::set<std::string> result;
    // Only the folder's direct entries, by file name, in sorted order.
    for (const auto& entry : std::filesystem::directory_iterator(root_)) result.insert(entry.path().filename().string());
    return result;
  }

  std::filesystem::path root_;
  platform::LinuxFileSystem files_;
  platform::FakeMessageBoxes boxes_;
};

}  // namespace quillet::core
