// Shell, folders and the named instance lock on Windows.
#pragma once

#include "platform/shell.h"

namespace quillet::platform::win32 {

class Win32Shell final : public Shell {
public:
  bool open(const std::string& target) override;
};

class Win32Folders final : public Folders {
public:
  std::string program_folder() override;
  std::string temporary_folder() override;
};

class Win32InstanceLock final : public InstanceLock {
public:
  ~Win32InstanceLock() override;
  bool acquire(const std::string& name) override;

private:
  void* mutex_ = nullptr;
};

}  // namespace quillet::platform::win32
