/*
 * Splits the raw command line into arguments by stepping one whole character at a time, so the
 * second byte of a double-byte character is never read as a quote or separator. skip_program_path
 * steps past the program's own path first, then parse_command_line collects quoted and unquoted
 * arguments.
 */
#include "app/command_line.h"

#include "text/gbk.h"

namespace quillet::app {
namespace {

// The unsigned cast makes every byte from 0x80 up count as a non-separator, so high bytes never
// fall below '!'.
bool is_separator(char c) { return static_cast<unsigned char>(c) < '!'; }

// Position after the character at pos.
std::size_t next(std::string_view s, std::size_t pos) { return pos + text::char_length(s, pos); }

std::size_t skip_program_path(std::string_view raw) {
  if (raw.empty()) return 0;
  std::size_t pos = 0;
  if (raw[0] == '"') {
    pos = 1;
    while (pos < raw.size() && raw[pos] != '"') pos = next(raw, pos);
    if (pos < raw.size()) ++pos;  // the closing quote
    // Only one space after a quoted path is stepped over here; further blanks are dropped as
    // separators.
    if (pos < raw.size() && raw[pos] == ' ') ++pos;
    return pos;
  }
  while (pos < raw.size() && raw[pos] != ' ') pos = next(raw, pos);
  return pos < raw.size() ? pos + 1 : pos;
}

}  // namespace

std::vector<std::string> parse_command_line(std::string_view raw) {
  std::vector<std::string> args;
  std::size_t pos = skip_program_path(raw);
  while (pos < raw.size()) {
    if (is_separator(raw[pos]) && !text::is_lead_byte(raw[pos])) {
      ++pos;
      continue;
    }
    const std::size_t start = raw[pos] == '"' ? pos + 1 : pos;
    std::size_t end = start;
    if (raw[pos] == '"') {
      while (end < raw.size() && raw[end] != '"') end = next(raw, end);
      args.emplace_back(raw.substr(start, end - start));
      // An unclosed quote runs to the end of the line; two quotes together give an empty argument.
      pos = end < raw.size() ? end + 1 : end;
    } else {
      while (end < raw.size() && raw[end] != '"' && (text::is_lead_byte(raw[end]) || !is_separator(raw[end]))) {
        end = next(raw, end);
      }
      args.emplace_back(raw.substr(start, end - start));
      pos = end;
    }
  }
  return args;
}

}  // namespace quillet::app
