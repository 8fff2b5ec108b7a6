// Texts at the Windows API boundary. GBK texts always go through code page 936, so the program
// shows them correctly whatever the system's own ANSI code page is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::platform::win32 {

inline constexpr unsigned gbk_code_page = 936;

// Strict conversions: nullopt when the other side cannot express the text.
[[nodiscard]] std::optional<std::wstring> to_utf16(unsigned code_page, std::string_view text);
[[nodiscard]] std::optional<std::string> from_utf16(unsigned code_page, std::wstring_view wide);

// GBK <-> UTF-16 for control texts and paths. What GBK cannot express becomes "?", never a
// look-alike, so a path that GBK cannot hold never turns into another file's path (see
// platform/unsupported_names.h).
[[nodiscard]] std::wstring to_wide(std::string_view gbk);
[[nodiscard]] std::string from_wide(std::wstring_view wide);

}  // namespace quillet::platform::win32
