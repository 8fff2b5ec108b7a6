// A fresh folder of the temporary file system for one fuzz target's process, removed with
// everything in it when the process ends.
#pragma once

#include "check.h"

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

namespace quillet::fuzz {

class TempFolder {
public:
  explicit TempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    root_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

  [[nodiscard]] static std::set<std::string> names(const std::filesystem::path& folder) {
    std::set<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) result.insert(entry.path().filename().string());
    return result;
  }

private:
  std::filesystem::path root_;
};

}  // namespace quillet::fuzz
