// Names written into batch scripts for the system's command interpreter.
#pragma once

#include <string>
#include <string_view>

namespace quillet::text {

// The name in double quotes with every "%" doubled: the command interpreter reads it back as it
// is, since between quotes "&", "|", "<", ">", "^", "(", ")" and blanks stand for themselves (and
// "!" too while delayed expansion is off, as it is by default). Only a double quote, which would
// end the quotes, or a control character, a line break ending the command, could still change
// what runs: see batch_quotable().
[[nodiscard]] std::string batch_quoted(std::string_view name);

// Whether batch_quoted(name) reads back as name: the name is not empty and holds no double quote
// and no control character. (Neither can occur in a Windows file name; the check keeps a name
// from anywhere else out of a script.)
[[nodiscard]] bool batch_quotable(std::string_view name);

}  // namespace quillet::text
