// Text files for the text page's editor: which dropped names count as text files, and reading one.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quillet::pages {

// The largest file the editor takes; its encrypted text is a third larger again.
inline constexpr std::int64_t max_text_file_size = std::int64_t{1} << 20;

// A name counts as a text file when its last three bytes are exactly "txt", "tml", "ini" or "log"
// (so "a.html" does and "a.htm" does not).
[[nodiscard]] bool is_text_file_name(std::string_view path);

enum class TextFileError { unreadable, too_large };

// The text of the file's bytes (everything before the first zero byte), or why there is none.
[[nodiscard]] std::variant<std::string, TextFileError> read_text_file(platform::FileSystem& files,
                                                                     const std::string& path);

}  // namespace quillet::pages
