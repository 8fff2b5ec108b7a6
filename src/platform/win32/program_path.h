// The path of the running executable, as Windows gives it.
#pragma once

#include <string>

namespace quillet::platform::win32 {

// Empty when it cannot be told.
[[nodiscard]] std::wstring program_path();

}  // namespace quillet::platform::win32
