// The shell's "open" action and the folders the program works with.
#pragma once

#include <string>

namespace quillet::platform {

class Shell {
public:
  virtual ~Shell() = default;
  // Opens a file, folder or address with the system's default action in a normally shown window.
  virtual bool open(const std::string& target) = 0;
};

class Folders {
public:
  virtual ~Folders() = default;
  // The folder of the executable, without a trailing separator.
  [[nodiscard]] virtual std::string program_folder() = 0;
  // The user's temporary folder, with a trailing separator.
  [[nodiscard]] virtual std::string temporary_folder() = 0;
};

// Named, process-wide ownership: only one process at a time holds a given name.
class InstanceLock {
public:
  virtual ~InstanceLock() = default;
  // True when this process now holds the name (until it ends); false when another process does.
  [[nodiscard]] virtual bool acquire(const std::string& name) = 0;
};

}  // namespace quillet::platform
