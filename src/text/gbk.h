// Double-byte-aware work on GBK text.
//
// A byte with its high bit set starts a double-byte character together with the byte after it,
// so the second byte of such a pair (which may look like any ASCII character) never matches a
// search, never ends a split, and is never trimmed or case-changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::text {

inline constexpr std::string_view full_width_space = "\xA1\xA1";

[[nodiscard]] constexpr bool is_lead_byte(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// Length of the character that starts at pos: 2 for a lead byte with a byte after it, else 1.
[[nodiscard]] std::size_t char_length(std::string_view text, std::size_t pos);

// Position of the first occurrence of needle that starts on a character boundary at or after from;
// npos when there is none. An empty needle is found at from.
[[nodiscard]] std::size_t find(std::string_view text, std::string_view needle, std::size_t from = 0);
// Position of the last occurrence that starts on a character boundary; npos when there is none.
[[nodiscard]] std::size_t find_last(std::string_view text, std::string_view needle);
[[nodiscard]] inline bool contains(std::string_view text, std::string_view needle) {
  return find(text, needle) != std::string_view::npos;
}

// Splits at every occurrence of separator found by find(); n separators give n + 1 pieces.
[[nodiscard]] std::vector<std::string> split(std::string_view text, std::string_view separator);

// Removes ASCII spaces and full-width spaces (A1 A1) from both ends, or from one.
[[nodiscard]] std::string_view trim(std::string_view text);
[[nodiscard]] std::string_view trim_left(std::string_view text);
[[nodiscard]] std::string_view trim_right(std::string_view text);

// Changes ASCII letters only; double-byte characters stay as they are.
[[nodiscard]] std::string to_upper_ascii(std::string_view text);
[[nodiscard]] std::string to_lower_ascii(std::string_view text);

// Cuts text to at most max_bytes bytes without splitting a double-byte character.
[[nodiscard]] std::string_view clip(std::string_view text, std::size_t max_bytes);

// Replaces every occurrence of from (as find() sees them) by to.
[[nodiscard]] std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace quillet::text
