#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace quillet::cli {

enum class PromptFailure {
  no_terminal,  // there is no terminal to ask on
  no_answer,    // the input ended before a line was given
  not_gbk,      // the answer holds a character GBK cannot hold
};

// A password (GBK), or why there is none.
using PromptAnswer = std::variant<std::string, PromptFailure>;

// Shows prompt (GBK) on the terminal and reads one line there without echo, whatever standard
// input is. The terminal's state is restored on every path, an interruption included.
[[nodiscard]] PromptAnswer ask_password(std::string_view prompt);

}  // namespace quillet::cli
