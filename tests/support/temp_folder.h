// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace quillet::test_support {

class TempFolder {
public:
  // Named after the running test and the process, so parallel runs never share a folder.
  explicit TempFolder(const std::string& prefix = "quillet")
      : root_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + test_name())) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  // Names may be UTF-8 (the file system's encoding), or plain ASCII.
  [[nodiscard]] std::filesystem::path file(const std::string& name) const {
    return root_ / std::filesystem::u8path(name);
  }
  [[nodiscard]] std::string path(const std::string& name) const { return file(name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  [[nodiscard]] std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  [[nodiscard]] bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  // The names of the entries directly inside the folder.
  [[nodiscard]] std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) result.insert(entry.path().filename().string());
    return result;
  }

private:
  // One name for the folder even in a parameterised test, whose names hold a '/'.
  static std::string test_name() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
  }

  std::filesystem::path root_;
};

}  // namespace quillet::test_support
