// The command line of quillet, already converted to GBK.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The line a usage error prints: its message and where the commands are explained.
[[nodiscard]] std::string usage_message(const UsageError& error);

// One option of a command, as "--name": a flag, or one whose value is the next argument.
struct OptionRule {
  std::string_view name;
  bool takes_value = false;
  // The message when the value is refused, else nullopt; nullptr takes any value. A command
  // can refuse an option that belongs to another one this way, whatever its value.
  std::optional<std::string> (*check)(std::string_view value) = nullptr;
};

// What a command's arguments hold once read.
struct CommandArguments {
  bool help = false;                  // --help was given: nothing else was read
  std::vector<std::string> operands;  // the files, or the address
  std::map<std::string, std::string, std::less<>> options;  // those given, with their values ("" for a flag)

  [[nodiscard]] bool has(std::string_view option) const { return options.contains(option); }
  [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
};

// Reads the arguments after a command's name by the table of the options it takes. An argument
// that starts with "--" is an option; every other one, and everything after a lone "--", is an
// operand, refused where the command takes none. "--help" as an option anywhere asks for the help.
[[nodiscard]] std::variant<CommandArguments, UsageError> read_arguments(std::span<const std::string> arguments,
                                                                        std::span<const OptionRule> rules,
                                                                        bool takes_operands);

// The command and its arguments, for the file and text commands.
[[nodiscard]] std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments);

// What "quillet --help" prints.
[[nodiscard]] const char* help_text();
// Prints it on out in the terminal's encoding.
void print_help(std::ostream& out);

}  // namespace quillet::cli
