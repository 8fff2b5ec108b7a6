// Shell, folders and the named instance lock on Windows.
#pragma once

#include "platform/shell.h"

namespace quillet::platform::win32 {

class Win32Shell final : public Shell {
public:
  bool open(const std::string& target) override;
  bool create_shortcut(const Shortcut& shortcut) override;
  bool start_process(const std::string& command_line, const std::string& working_folder,
                     unsigned idle_wait_ms) override;
  bool run_script(const std::string& folder, const std::string& name, unsigned idle_wait_ms) override;
};

class Win32Folders final : public Folders {
public:
  std::string program_folder() override;
  std::string program_file_name() override;
  std::string temporary_folder() override;
  std::string desktop_folder() override;
};

class Win32InstanceLock final : public InstanceLock {
public:
  ~Win32InstanceLock() override;
  bool acquire(const std::string& name) override;

private:
  void* mutex_ = nullptr;
};

}  // namespace quillet::platform::win32
