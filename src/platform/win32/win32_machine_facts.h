/*
 * Declares the Windows source of disk serial, processor identifier and Windows version facts.
 */
#pragma once

#include "platform/machine.h"

namespace quillet::platform::win32 {

class Win32MachineFacts final : public MachineFacts {
public:
  std::string disk_serial() override;
  std::string processor_id() override;
  WindowsVersion windows_version() override;
};

}  // namespace quillet::platform::win32
