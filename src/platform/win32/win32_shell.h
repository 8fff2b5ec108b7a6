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

// A named mutex of the session; the holder receives WM_COPYDATA in a message-only window whose
// class is named after it.
class Win32InstanceLock final : public InstanceLock {
public:
  Win32InstanceLock() = default;
  ~Win32InstanceLock() override;
  Win32InstanceLock(const Win32InstanceLock&) = delete;
  Win32InstanceLock& operator=(const Win32InstanceLock&) = delete;
  bool acquire(const std::string& name) override;
  void receive(const std::string& name, std::function<bool(std::string_view message)> take) override;
  bool send(const std::string& name, std::string_view message) override;

private:
  void* mutex_ = nullptr;
  void* receiver_ = nullptr;  // the message-only window
  std::function<bool(std::string_view)> take_;
};

}  // namespace quillet::platform::win32
