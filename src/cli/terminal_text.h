// Texts between the user's terminal and GBK. On Linux the terminal's encoding is the locale's
// (UTF-8 when the locale names plain ASCII); on Windows it is the console's code page and the
// arguments and environment are taken in UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillet::cli {

// nullopt when the text holds a character the other side cannot express.
[[nodiscard]] std::optional<std::string> terminal_to_gbk(std::string_view text);
[[nodiscard]] std::optional<std::string> gbk_to_terminal(std::string_view gbk);

// An argument that GBK cannot express: its position, 1 for the first after the program's name; 0
// when the arguments could not be read at all.
struct ArgumentNotGbk {
  int position = 0;
};
// The program's arguments after its name, as GBK, or the first one that GBK cannot express. No
// character is ever replaced by a look-alike: "¥" is not "￥", which would name another file.
[[nodiscard]] std::variant<std::vector<std::string>, ArgumentNotGbk> gbk_arguments(int argc, char** argv);

// An environment variable as GBK; nullopt when it is not set or cannot be expressed in GBK.
[[nodiscard]] std::optional<std::string> gbk_environment(std::string_view name);

// Standard input and output carry bytes unchanged (no newline translation on Windows).
void use_binary_standard_streams();

}  // namespace quillet::cli
