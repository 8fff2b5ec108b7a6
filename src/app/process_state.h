// State that lives as long as the process.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace quillet::app {

struct ProcessState {
  std::vector<std::string> command_line_files;
  bool started_with_files = false;
  std::set<std::string> queue_paths;  // compared byte for byte
  std::string identification_code;
  std::string no_password_locker_value;
};

}  // namespace quillet::app
