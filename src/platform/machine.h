// Facts about the machine the program runs on.
#pragma once

#include <string>

namespace quillet::platform {

struct WindowsVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned build = 0;
  friend bool operator==(const WindowsVersion&, const WindowsVersion&) = default;
};

class MachineFacts {
public:
  virtual ~MachineFacts() = default;
  // Serial text of physical disk 0 with blanks trimmed; empty when the disk cannot be asked
  // (the usual case without administrator rights).
  [[nodiscard]] virtual std::string disk_serial() = 0;
  // "%08X-%08X-%08X-%08X" of CPUID function 1 EDX and EAX and function 3 EDX and ECX.
  [[nodiscard]] virtual std::string processor_id() = 0;
  // Major, minor and build number as GetVersionExA reports them (Windows 8 and later report 6.2
  // unless the program's manifest names them); 0.0 when they cannot be asked.
  [[nodiscard]] virtual WindowsVersion windows_version() = 0;
};

class FakeMachineFacts final : public MachineFacts {
public:
  std::string disk_serial() override { return disk; }
  std::string processor_id() override { return processor; }
  WindowsVersion windows_version() override { return version; }
  std::string disk;
  std::string processor = "0F8BFBFF-000906EA-00000000-00000000";
  WindowsVersion version{6, 1};
};

}  // namespace quillet::platform
