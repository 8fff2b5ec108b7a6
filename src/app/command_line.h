// Splitting the raw command line of the process into file paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet::app {

// The program's own path is skipped. Arguments are separated by any character below "!"; a
// double quote starts an argument that runs to the next double quote (or the end) and "" gives an
// empty argument; an unquoted argument ends at a double quote. There is no escape character, and
// the second byte of a double-byte character never ends an argument.
[[nodiscard]] std::vector<std::string> parse_command_line(std::string_view raw);

}  // namespace quillet::app
