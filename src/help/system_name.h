// The name of a Windows version, as the feedback window reports it.
#pragma once

#include "platform/machine.h"

#include <string_view>

namespace quillet::help {

// "Microsoft Windows 7" for 6.1, and so on; empty for a version the table does not know.
[[nodiscard]] std::string_view system_name(const platform::WindowsVersion& version);

}  // namespace quillet::help
