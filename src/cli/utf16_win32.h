// Conversions between a Windows code page and UTF-16 that refuse what the other side cannot express.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::cli {

inline constexpr unsigned gbk_code_page = 936;

[[nodiscard]] std::optional<std::wstring> to_utf16(unsigned code_page, std::string_view text);
[[nodiscard]] std::optional<std::string> from_utf16(unsigned code_page, std::wstring_view wide);

}  // namespace quillet::cli
