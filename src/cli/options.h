// The command line of quillet, already converted to GBK.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillet::cli {

enum class Action { encrypt, decrypt, encrypt_text, decrypt_text, help };
enum class CipherChoice { random, aes, blowfish };

struct Options {
  Action action = Action::help;
  std::vector<std::string> files;
  bool zip = false;
  bool raw = false;
  bool force = false;  // an output replaces a file that cannot be retired first
  CipherChoice cipher = CipherChoice::random;
  std::optional<std::string> pass;  // "env:NAME" or "file:PATH"
};

struct UsageError {
  std::string message;
};

[[nodiscard]] std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments);

// What "quillet --help" prints.
[[nodiscard]] const char* help_text();

}  // namespace quillet::cli
