/*
 * Walks GBK text one character at a time with char_length, so searching, splitting, trimming,
 * clipping, case changes and replacing act only at character boundaries. find is the base of
 * find_last, contains and replace_all, while split makes its own single walk. A lead byte as the
 * very last byte counts as a one-byte character.
 */
#include "text/gbk.h"

namespace quillet::text {
namespace {

constexpr auto npos = std::string_view::npos;

char ascii_case(char c, bool upper) {
  if (upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (!upper && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

std::string change_case(std::string_view text, bool upper) {
  std::string out(text);
  // Stepping by char_length skips each trail byte, so a trail byte that looks like an ASCII letter
  // keeps its case.
  for (std::size_t i = 0; i < out.size(); i += char_length(out, i)) {
    out[i] = ascii_case(out[i], upper);
  }
  return out;
}

}  // namespace

std::size_t char_length(std::string_view text, std::size_t pos) {
  return is_lead_byte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
}

std::size_t find(std::string_view text, std::string_view needle, std::size_t from) {
  // from is rounded up to the next character boundary: for "\xB0\xA1" followed by "a" and from 1,
  // the walk goes from 0 to 2 and the search starts at "a".
  std::size_t pos = 0;
  while (pos < from && pos < text.size()) pos += char_length(text, pos);
  if (pos > text.size()) return npos;
  // With from at or past the end this gives text.size(), not npos.
  if (needle.empty()) return pos;
  for (; pos + needle.size() <= text.size(); pos += char_length(text, pos)) {
    if (text.compare(pos, needle.size(), needle) == 0) return pos;
  }
  return npos;
}

std::size_t find_last(std::string_view text, std::string_view needle) {
  std::size_t found = npos;
  for (std::size_t pos = find(text, needle); pos != npos; pos = find(text, needle, pos + char_length(text, pos))) {
    found = pos;
    // An empty needle is found at every boundary and last at text.size(); stopping there ends the
    // loop.
    if (pos >= text.size()) break;
  }
  return found;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  // One walk over the character boundaries, so that long texts with many pieces split in linear time.
  std::size_t start = 0;
  // Example: "a,b,," split at "," gives "a", "b", "" and "": three separators, four pieces.
  for (std::size_t pos = 0; pos + separator.size() <= text.size();) {
    if (text.compare(pos, separator.size(), separator) != 0) {
      pos += char_length(text, pos);
      continue;
    }
    pieces.emplace_back(text.substr(start, pos - start));
    start = pos + separator.size();
    while (pos < start) pos += char_length(text, pos);
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string_view trim_left(std::string_view text) {
  for (;;) {
    if (text.starts_with(' ')) {
      text.remove_prefix(1);
    } else if (text.starts_with(full_width_space)) {
      text.remove_prefix(2);
    } else {
      return text;
    }
  }
}

std::string_view trim_right(std::string_view text) {
  // Walk forward so that a trail byte A1 of another character is never mistaken for half a space.
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = char_length(text, pos);
    const std::string_view ch = text.substr(pos, len);
    pos += len;
    if (ch != " " && ch != full_width_space) keep = pos;
  }
  return text.substr(0, keep);
}

std::string_view trim(std::string_view text) { return trim_right(trim_left(text)); }

std::string to_upper_ascii(std::string_view text) { return change_case(text, true); }
std::string to_lower_ascii(std::string_view text) { return change_case(text, false); }

std::string_view clip(std::string_view text, std::size_t max_bytes) {
  std::size_t pos = 0;
  while (pos < text.size() && pos + char_length(text, pos) <= max_bytes) pos += char_length(text, pos);
  return text.substr(0, pos);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t start = 0;
  for (std::size_t pos = find(text, from); pos != npos; pos = find(text, from, start)) {
    out.append(text.substr(start, pos - start)).append(to);
    // Matches do not overlap: the next search starts after this one, so "aaa" with "aa" replaced
    // by "b" gives "ba".
    start = pos + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace quillet::text
