// The commands of quillet over the file cipher and the text forms.
#pragma once

#include "cli/options.h"
#include "cli/password_prompt.h"
#include "crypto/key_texts.h"
#include "platform/clock.h"
#include "platform/files.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::cli {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Everything a command reaches outside itself; all texts are GBK.
struct CommandContext {
  platform::FileSystem& files;
  const crypto::KeyTexts& keys;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  std::function<PromptAnswer(std::string_view prompt)> ask_password;
  std::function<std::optional<std::string>(std::string_view name)> environment;
  platform::Clock& clock;  // the time of a compressed file's archive entry
  std::string temporary_folder = {};  // with its trailing separator: where standard input waits
  bool progress = false;              // standard error is a terminal: long work shows its progress
  bool output_is_terminal = false;    // standard output is a terminal: encrypted bytes are not written there
};

// Runs one file or text command (not help or --version) and returns the exit status.
[[nodiscard]] int run_command(const Options& options, CommandContext& context);

}  // namespace quillet::cli
