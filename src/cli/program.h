// quillet from its arguments (GBK) to its exit status: the commands, their help and --version.
#pragma once

#include "cli/commands.h"

#include <string>
#include <vector>

namespace quillet::cli {

// What --version prints: the program, its version, the libraries' versions and the DES engine.
[[nodiscard]] std::string version_text();

// Runs the command the arguments name. Whatever it writes on context.out is checked: a failed
// write ends in a message and the status 1.
[[nodiscard]] int run_program(const std::vector<std::string>& arguments, CommandContext& context);

}  // namespace quillet::cli
