#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::cli {

// Shows prompt (GBK) on the terminal and reads one line there without echo, whatever standard
// input is. The answer is GBK; nullopt when there is no terminal or the answer cannot be
// expressed in GBK.
[[nodiscard]] std::optional<std::string> ask_password(std::string_view prompt);

}  // namespace quillet::cli
