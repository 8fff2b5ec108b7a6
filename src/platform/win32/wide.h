// GBK <-> UTF-16 at the Windows API boundary, always through code page 936 so that texts show
// correctly whatever the system's own ANSI code page is.
#pragma once

#include <string>
#include <string_view>

namespace quillet::platform::win32 {

inline constexpr unsigned gbk_code_page = 936;

[[nodiscard]] std::wstring to_wide(std::string_view gbk);
[[nodiscard]] std::string from_wide(std::wstring_view wide);

}  // namespace quillet::platform::win32
