// Shell, folders and instance lock for tests.
#pragma once

#include "platform/shell.h"

#include <set>
#include <vector>

namespace quillet::platform {

// Records every target passed to open, in call order with duplicates kept, and reports success for
// each one.
class FakeShell final : public Shell {
public:
  bool open(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  std::vector<std::string> opened;
};

// Returns the program and temporary folders given at construction, unchanged.
class FakeFolders final : public Folders {
public:
  FakeFolders(std::string program, std::string temporary)
      : program_(std::move(program)), temporary_(std::move(temporary)) {}
  std::string program_folder() override { return program_; }
  std::string temporary_folder() override { return temporary_; }

private:
  std::string program_;
  std::string temporary_;
};

// acquire fails only for names that a test has put in held_elsewhere; any other name succeeds
// every time.
class FakeInstanceLock final : public InstanceLock {
public:
  bool acquire(const std::string& name) override { return held_elsewhere.count(name) == 0; }
  std::set<std::string> held_elsewhere;
};

}  // namespace quillet::platform
