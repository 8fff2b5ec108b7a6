#include "cli/options.h"

#include "cli/terminal_text.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace quillet::cli {
namespace {

std::optional<std::string> pass_spec(std::string_view value) {
  if (value.starts_with("env:") || value.starts_with("file:")) return std::nullopt;
  return "--pass takes env:NAME or file:PATH";
}

std::optional<std::string> cipher_name(std::string_view value) {
  if (value == "aes" || value == "blf") return std::nullopt;
  return "--cipher takes aes or blf";
}

std::optional<std::string> cipher_elsewhere(std::string_view) { return "--cipher belongs to encrypt-text"; }

constexpr OptionRule pass{"--pass", true, pass_spec};
constexpr OptionRule foreign_cipher{"--cipher", true, cipher_elsewhere};
constexpr OptionRule force{"--force"};
constexpr OptionRule raw{"--raw"};

constexpr std::array encrypt_rules{OptionRule{"--zip"}, force, pass, foreign_cipher};
constexpr std::array decrypt_rules{force, pass, foreign_cipher};
constexpr std::array encrypt_text_rules{pass, OptionRule{"--cipher", true, cipher_name}, raw};
constexpr std::array decrypt_text_rules{pass, foreign_cipher, raw};

struct Command {
  std::string_view name;
  Action action;
  std::span<const OptionRule> rules;
  bool takes_files;
};

constexpr std::array<Command, 7> commands{{
    {"encrypt", Action::encrypt, encrypt_rules, true},
    {"decrypt", Action::decrypt, decrypt_rules, true},
    {"encrypt-text", Action::encrypt_text, encrypt_text_rules, false},
    {"decrypt-text", Action::decrypt_text, decrypt_text_rules, false},
    {"help", Action::help, {}, false},
    {"--help", Action::help, {}, false},
    {"-h", Action::help, {}, false},
}};

}  // namespace

std::string usage_message(const UsageError& error) { return error.message + " (quillet --help explains the commands)"; }

std::optional<std::string> CommandArguments::value(std::string_view option) const {
  const auto found = options.find(option);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

std::variant<CommandArguments, UsageError> read_arguments(std::span<const std::string> arguments,
                                                          std::span<const OptionRule> rules, bool takes_operands) {
  CommandArguments read;
  const auto options_end = std::find(arguments.begin(), arguments.end(), "--");
  if (std::find(arguments.begin(), options_end, "--help") != options_end) {
    read.help = true;
    return read;
  }
  for (auto it = arguments.begin(); it != arguments.end(); ++it) {
    const std::string& argument = *it;
    if (it == options_end) continue;
    if (it > options_end || !argument.starts_with("--")) {
      if (!takes_operands) return UsageError{"unexpected argument \"" + argument + "\""};
      read.operands.push_back(argument);
      continue;
    }
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == argument; });
    if (rule == rules.end()) return UsageError{"unknown option " + argument};
    std::string value;
    if (rule->takes_value) {
      if (std::next(it) == arguments.end()) return UsageError{argument + " needs a value"};
      value = *++it;
      if (rule->check) {
        if (auto refused = rule->check(value)) return UsageError{std::move(*refused)};
      }
    }
    read.options[argument] = std::move(value);
  }
  return read;
}

std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return UsageError{"no command given"};
  const auto command =
      std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == arguments[0]; });
  if (command == commands.end()) return UsageError{"unknown command \"" + arguments[0] + "\""};
  const auto read = read_arguments(std::span(arguments).subspan(1), command->rules, command->takes_files);
  if (const auto* error = std::get_if<UsageError>(&read)) return *error;
  const auto& given = std::get<CommandArguments>(read);
  Options options;
  options.action = given.help ? Action::help : command->action;
  if (given.help) return options;
  options.files = given.operands;
  options.zip = given.has("--zip");
  options.raw = given.has("--raw");
  options.force = given.has("--force");
  options.pass = given.value("--pass");
  if (const auto cipher = given.value("--cipher")) {
    options.cipher = *cipher == "aes" ? CipherChoice::aes : CipherChoice::blowfish;
  }
  if (command->takes_files && options.files.empty()) return UsageError{"no files given"};
  return options;
}

void print_help(std::ostream& out) {
  const auto help = gbk_to_terminal(help_text());
  out << help.value_or(help_text());
}

const char* help_text() {
  return R"(quillet - encrypt and decrypt files and texts

Usage:
  quillet encrypt [--zip] [--force] [--pass SPEC] FILE...
      Encrypts each FILE into FILE.nef beside it, replacing an earlier FILE.nef
      (see Files for what becomes of it). --zip compresses each FILE into a zip
      archive first and encrypts that into FILE.nez.
  quillet decrypt [--force] [--pass SPEC] FILE...
      Decrypts each FILE beside it, named as the file page names them:
        NAME.nef                  -> NAME
        NAME.nez                  -> the archive's files, unpacked beside it
        name_加密.ext.xyz         -> name_解密.ext
  quillet encrypt-text [--cipher aes|blf] [--pass SPEC] [--raw]
      Encrypts standard input into the current encrypted text form on standard
      output, followed by a line break. The cipher is chosen at random unless
      --cipher names it.
  quillet decrypt-text [--pass SPEC] [--raw]
      Decrypts an encrypted text (current or older form) from standard input;
      line breaks after it are ignored. The plain text goes to standard output
      exactly as it was encrypted.
  quillet md5 [--upper] FILE...
      Prints the MD5 digest of each FILE as md5sum does: 32 hexadecimal digits
      (capitals with --upper), two blanks, the name.
  quillet split --size KB [--out DIR] [--force] FILE
      Cuts FILE into pieces of KB kilobytes named FILE.1, FILE.2, ... in DIR
      (default: the file's folder), with the batch script 双击合并FILE.bat that
      joins them again. Prints the paths written, one per line.
  quillet link ADDRESS
      Prints an address in its four forms, one per line: plain (http://,
      ftp:// or ed2k://), thunder://, flashget:// and qqdl://. ADDRESS may be
      given in any of them; one that cannot be converted prints the waiting
      text and exits 1.
  quillet --help
      Shows this text.

Passwords:
  --pass env:NAME    the password is the value of the environment variable NAME
  --pass file:PATH   the password is the first line of the file PATH, which is
                     read to its end (a pipe such as /dev/stdin serves too)
  Without --pass the password is asked for on the terminal without echo, twice
  when encrypting. A password is never given in the argument list.

Texts and encodings:
  Encrypted data is made from GBK text. Passwords, file names and texts are
  converted from the terminal's encoding (the locale's, on Windows the
  console's code page) to GBK and back; a character GBK cannot hold is an
  error. --raw passes standard input and output through as bytes unchanged.

Key texts:
  The environment variables QUILLET_KEYSEED (1024 lowercase letters and
  digits), QUILLET_RECOVERYKEY and QUILLET_LOCKERKEY (1024 uppercase
  hexadecimal digits each) replace the built-in key texts; one that is set but
  malformed is a usage error. Files and texts can only be decrypted under the
  key seed they were made with.

Files:
  Names are used exactly as given. Only plain files are encrypted or decrypted.
  An output replaces its target only when it is complete; until then it has
  no name in its folder where the system allows it (on Windows it is deleted
  when the tool ends), so an interrupted or killed run leaves nothing behind,
  and temporary files (~NAME.ID-N.part) that an ended run did leave are
  removed by the next run that writes in their folder. A read-only target is
  refused. A file that an output would replace is kept: on Windows it goes to
  the Recycle Bin first, and when the bin does not take it (a network drive,
  a bin switched off) it stays and the file fails; on Linux an existing file
  is never replaced. --force replaces such a file all the same. On Linux an
  output is readable by its owner only while it is written, then takes the
  permissions of the file it replaces, or those of any new file; a target
  that is a symbolic link stays one, and the file it points to is replaced.

Messages go to standard error, one line per file: its result, and after a
failure why it failed. Exit status: 0 when everything succeeded,
1 when any file or text failed (the other files are still processed) or an
argument holds a character GBK cannot hold (then nothing is done),
2 for a usage error; on Linux 128 + the signal's number when interrupted.
)";
}

}  // namespace quillet::cli
