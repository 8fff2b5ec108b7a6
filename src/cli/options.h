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

enum class Action { encrypt, decrypt, encrypt_text, decrypt_text, test, help, version };
enum class CipherChoice { random, aes, blowfish };

struct Options {
  Action action = Action::help;
  std::vector<std::string> files;     // "-" is standard input
  std::optional<std::string> output;  // -o: the one output of one input; "-" is standard output
  bool zip = false;
  bool raw = false;
  bool force = false;   // an existing output is replaced
  bool strong = false;  // encrypt in the strong format
  bool quiet = false;   // no result lines for what succeeded
  bool verbose = false; // timings after each file
  CipherChoice cipher = CipherChoice::random;
  std::optional<std::string> pass;  // "env:NAME" or "file:PATH"
  std::string help_topic;           // the command whose help is asked for; "" for all
};

struct UsageError {
  std::string message;
};

// The line a usage error prints: its message and where the commands are explained.
[[nodiscard]] std::string usage_message(const UsageError& error);

// One option of a command: a flag, or one that takes a value ("--name VALUE", "--name=VALUE",
// and for a short name "-x VALUE" or "-xVALUE"). Flags with short names may be given together ("-qf").
struct OptionRule {
  std::string_view name;   // "--name"
  char short_name = '\0';  // 'x' for "-x"; '\0' for none
  bool takes_value = false;
  // The message when the value is refused, else nullopt; nullptr takes any value. A command
  // can refuse an option that belongs to another one this way, whatever its value.
  std::optional<std::string> (*check)(std::string_view value) = nullptr;
};

// What a command's arguments hold once read.
struct CommandArguments {
  bool help = false;                  // --help or -h was given: nothing else was read
  std::vector<std::string> operands;  // the files, or the address
  std::map<std::string, std::string, std::less<>> options;  // by long name, with their values ("" for a flag)

  [[nodiscard]] bool has(std::string_view option) const { return options.contains(option); }
  [[nodiscard]] std::optional<std::string> value(std::string_view option) const;
};

// Reads the arguments after a command's name by the table of the options it takes. An argument
// that starts with "-" (but is not "-" alone, which names standard input or output) is an option;
// every other one, and everything after a lone "--", is an operand, refused where the command
// takes none. "--help" or "-h" as an option anywhere asks for the help.
[[nodiscard]] std::variant<CommandArguments, UsageError> read_arguments(std::span<const std::string> arguments,
                                                                        std::span<const OptionRule> rules,
                                                                        bool takes_operands);

// The options every command takes: --quiet, --verbose.
[[nodiscard]] std::span<const OptionRule> common_rules();

// The command and its arguments, for the file and text commands, and for help and --version.
[[nodiscard]] std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments);

// Whether name is a command quillet knows (including "help").
[[nodiscard]] bool is_command(std::string_view name);

// What "quillet --help" prints.
[[nodiscard]] std::string help_text();
// What "quillet COMMAND --help" prints: that command's usage and what its options mean.
[[nodiscard]] std::string command_help_text(std::string_view command);
// Prints the help of topic ("" for all) on out in the terminal's encoding.
void print_help(std::ostream& out, std::string_view topic = {});

}  // namespace quillet::cli
