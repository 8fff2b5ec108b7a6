/*
 * Reads quillet's command line against per-command option tables and builds its help text.
 * parse_options handles the special first arguments (--help, --version, help), finds the command
 * in the commands table and passes the remaining arguments to read_arguments. read_arguments sorts
 * options from operands and hands each option to read_long_option or read_short_options with that
 * command's rules. The resulting map, keyed by long name, is turned into Options and checked for
 * forbidden combinations. Help is assembled from command_helps and the shared parts, with
 * uses_password deciding whether the password part is shown.
 */
#include "cli/options.h"

#include "cli/terminal_text.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace quillet::cli {
namespace {

// Only the prefix is checked, so "env:" or "file:" with nothing after it passes here.
std::optional<std::string> pass_spec(std::string_view value) {
  if (value.starts_with("env:") || value.starts_with("file:")) return std::nullopt;
  return "--pass takes env:NAME or file:PATH";
}

// Follows the OptionRule check convention: nullopt accepts the value, a message refuses it.
std::optional<std::string> cipher_name(std::string_view value) {
  if (value == "aes" || value == "blf") return std::nullopt;
  return "--cipher takes aes or blf";
}

// Refuses --cipher whatever its value, so commands other than encrypt-text say where the option
// belongs rather than calling it unknown.
std::optional<std::string> cipher_elsewhere(std::string_view) { return "--cipher belongs to encrypt-text"; }

// Fields in order: long name, short letter, takes a value, check; omitted fields mean no short
// name, a flag, and any value accepted.
constexpr OptionRule pass{"--pass", 'p', true, pass_spec};
constexpr OptionRule foreign_cipher{"--cipher", '\0', true, cipher_elsewhere};
constexpr OptionRule force{"--force", 'f'};
constexpr OptionRule raw{"--raw"};
constexpr OptionRule strong{"--strong"};
constexpr OptionRule output{"--output", 'o', true};
constexpr OptionRule quiet{"--quiet", 'q'};
constexpr OptionRule verbose{"--verbose", 'v'};

// Returned by common_rules; the commands table below gives each command its own full list instead.
constexpr std::array common{quiet, verbose};
constexpr std::array encrypt_rules{OptionRule{"--zip", 'z'}, strong, force, output, pass, foreign_cipher, quiet, verbose};
constexpr std::array decrypt_rules{force, output, pass, foreign_cipher, quiet, verbose};
constexpr std::array test_rules{pass, foreign_cipher, quiet, verbose};
// The only --cipher rule that accepts a value, so only encrypt-text can set a cipher.
constexpr std::array encrypt_text_rules{pass, OptionRule{"--cipher", '\0', true, cipher_name}, raw, strong, quiet,
                                        verbose};
constexpr std::array decrypt_text_rules{pass, foreign_cipher, raw, quiet, verbose};

// With takes_files false, any argument that is not an option is a usage error.
struct Command {
  std::string_view name;
  Action action;
  std::span<const OptionRule> rules;
  bool takes_files;
};

// "verify" shares test's action and rules. md5, split, link and help are not in this table, so
// parse_options reports them as unknown commands.
constexpr std::array<Command, 6> commands{{
    {"encrypt", Action::encrypt, encrypt_rules, true},
    {"decrypt", Action::decrypt, decrypt_rules, true},
    {"test", Action::test, test_rules, true},
    {"verify", Action::test, test_rules, true},
    {"encrypt-text", Action::encrypt_text, encrypt_text_rules, false},
    {"decrypt-text", Action::decrypt_text, decrypt_text_rules, false},
}};

// Every command with its usage and what it does, in the order the help shows them.
struct CommandHelp {
  // The name find_help matches exactly.
  std::string_view name;
  // Appended verbatim to the help; each text ends in its own line break.
  std::string_view text;
};

// help_text appends these in array order. is_command consults this table, so md5, split, link and
// help count as commands here even though parse_options cannot run them.
constexpr std::array<CommandHelp, 9> command_helps{{
    {"encrypt", R"(  quillet encrypt [--zip] [--strong] [--force] [--pass SPEC] FILE...
  quillet encrypt [--strong] [--force] [--pass SPEC] -o OUTPUT FILE
      Encrypts each FILE into FILE.nef beside it. --zip (-z) compresses each
      FILE into a zip archive first and encrypts that into FILE.nez. With
      -o (--output) the one FILE is encrypted into OUTPUT instead; -o - writes
      to standard output, and FILE - reads standard input (which then goes to
      standard output unless -o names a file); encrypted data is not written
      to a terminal. --strong writes the strong format, which encrypts
      standard input as it comes; the compatible format reads it whole into a
      temporary file first. An existing output is kept unless --force (-f) is
      given.
)"},
    {"decrypt", R"(  quillet decrypt [--force] [--pass SPEC] FILE...
  quillet decrypt [--force] [--pass SPEC] -o OUTPUT FILE
      Decrypts each FILE beside it, named as the file page names them:
        NAME.nef                  -> NAME
        NAME.nez                  -> the archive's files, unpacked beside it
        name_加密.ext.xyz         -> name_解密.ext
      With -o (--output) the one FILE (not a .nez file) is decrypted into
      OUTPUT instead; -o - writes to standard output, and FILE - reads an
      encrypted file from standard input (which then goes to standard output
      unless -o names a file). Either format is read. A strong file is
      decrypted as it comes: to standard output each part goes out once it
      authenticated, so damage found later exits 1 after the part before it
      was written; a file output is made only when all of it authenticated.
      An existing output is kept unless --force (-f) is given.
)"},
    {"test", R"(  quillet test [--pass SPEC] FILE...        (also: quillet verify)
      Checks the password against each encrypted FILE and that its contents
      decrypt whole (for a .nez file, that the archive inside unpacks whole),
      writing nothing. Prints NAME: OK or NAME: FAILED and why.
)"},
    {"encrypt-text", R"(  quillet encrypt-text [--cipher aes|blf] [--strong] [--pass SPEC] [--raw]
      Encrypts standard input into the current encrypted text form on standard
      output, followed by a line break. The cipher is chosen at random unless
      --cipher names it. --strong writes the strong format.
)"},
    {"decrypt-text", R"(  quillet decrypt-text [--pass SPEC] [--raw]
      Decrypts an encrypted text (current or older form) from standard input;
      line breaks after it are ignored. The plain text goes to standard output
      exactly as it was encrypted.
)"},
    {"md5", R"(  quillet md5 [--upper] FILE...
  quillet md5 -c [--strict] LIST...
      Prints the MD5 digest of each FILE as md5sum does: 32 hexadecimal digits
      (capitals with --upper), two blanks, the name (a name holding a backslash
      or a line break is escaped, with a backslash in front of the line). -
      is standard input. With -c (--check) each LIST (md5sum's output) is read
      and every file in it checked: NAME: OK or NAME: FAILED. Lines that are
      not a digest and a name are counted and passed over; with --strict they
      make the check fail.
)"},
    {"split", R"(  quillet split --size KB [--out DIR] [--force] FILE
      Cuts FILE into pieces of KB kilobytes named FILE.1, FILE.2, ... in DIR
      (default: the file's folder), with the batch script 双击合并FILE.bat that
      joins them again. Prints the paths written, one per line. A name holding
      a double quote, a carriage return or a line feed is refused, as the
      script could not name it. Standard input (-) is refused, as it has no
      name to give the pieces: save it to a file first (a file named - is ./-).
)"},
    {"link", R"(  quillet link ADDRESS
      Prints an address in its four forms, one per line: plain (http://,
      ftp:// or ed2k://), thunder://, flashget:// and qqdl://. ADDRESS may be
      given in any of them; one that cannot be converted exits 1.
)"},
    {"help", R"(  quillet help [COMMAND], quillet COMMAND --help, quillet --help
      Shows the help of COMMAND, or all of it.
  quillet --version (-V)
      Shows the version, the libraries' versions and the DES engine in use.
)"},
}};

constexpr std::string_view help_head = "quillet - encrypt and decrypt files and texts\n\nUsage:\n";

// Added to every command's help except that of "help" itself.
constexpr std::string_view options_part = R"(
Options every command takes:
  -q, --quiet        no result lines for what succeeded (failures still show)
  -v, --verbose      how long each file took
  -h, --help         the help of the command
  --                 ends the options: every later argument is a file
  --name=VALUE is the same as --name VALUE.
)";

// Added only to the help of commands that uses_password accepts.
constexpr std::string_view passwords_part = R"(
Passwords:
  -p, --pass env:NAME   the password is the value of the environment variable
                        NAME
  -p, --pass file:PATH  the password is the first line of the file PATH, which
                        is read to its end (a pipe such as /dev/stdin serves).
                        The file's encoding is told from its content: a
                        byte-order mark names UTF-8 or UTF-16; without one,
                        a file that is valid UTF-8 is UTF-8, any other GBK
  Without --pass the password is asked for on the terminal without echo, twice
  when encrypting. A password is never given in the argument list.
)";

constexpr std::string_view rest_part = R"(
Texts and encodings:
  Encrypted data is made from GBK text. Passwords, file names and texts are
  converted from the terminal's encoding (the locale's, on Windows the
  console's code page) to GBK and back; a character GBK cannot hold is an
  error. A password file is the exception: its content tells its encoding
  (see --pass file:PATH), so it gives the same password everywhere. --raw
  passes standard input and output through as bytes unchanged.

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
  and temporary files (~NAME.ID-N.part) that an ended run did leave (and
  recorded as its own) are removed by the next run that writes in their
  folder. A read-only target is
  refused. A file that an output would replace is kept and the file fails,
  unless --force is given: then on Windows the old file goes to the Recycle
  Bin first, and where the bin does not take it, it is kept and the file
  fails all the same. On Linux an output is readable by its owner only
  while it is written, then takes the permissions of the file it replaces,
  or those of any new file; moving a file never changes its permissions.
  An output named as a symbolic link stays one, and the file it points to
  is replaced; the files unpacked from a .nez and split pieces replace a
  link of their name itself and never write where it points.

Messages go to standard error, one line per file: its result, and after a
failure why it failed. On a terminal, work that takes longer than a second
shows its progress on standard error. Exit status: 0 when everything
succeeded, 1 when any file or text failed (the other files are still
processed), an argument holds a character GBK cannot hold (then nothing is
done) or standard output could not be written, 2 for a usage error; on Linux
128 + the signal's number when interrupted.
)";

// "verify" has no entry of its own and shows test's. The result points into the static table, so
// it stays valid; it is nullptr for an unknown name.
const CommandHelp* find_help(std::string_view name) {
  if (name == "verify") name = "test";
  const auto found = std::find_if(command_helps.begin(), command_helps.end(),
                                  [&](const CommandHelp& c) { return c.name == name; });
  return found == command_helps.end() ? nullptr : &*found;
}

// Has to agree with the command tables that include the pass rule. md5, split, link and help take
// no password and are left out.
bool uses_password(std::string_view name) {
  return name == "encrypt" || name == "decrypt" || name == "test" || name == "verify" || name == "encrypt-text" ||
         name == "decrypt-text";
}

// Reads the option at *it (and its value, which may be the next argument) into read.
std::optional<UsageError> read_long_option(std::span<const std::string>::iterator& it,
                                           std::span<const std::string>::iterator end,
                                           std::span<const OptionRule> rules, CommandArguments& read) {
  const std::string& argument = *it;
  // Only the first '=' splits, so "--pass=env:A=B" gives the value "env:A=B".
  const auto equals = argument.find('=');
  const std::string name = argument.substr(0, equals);
  // Names must match exactly, with no abbreviations, so "--forc" is an unknown option.
  const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == name; });
  if (rule == rules.end()) return UsageError{"unknown option " + name};
  std::string value;
  if (!rule->takes_value) {
    // A flag given any "=", even "--force=", is refused.
    if (equals != std::string::npos) return UsageError{name + " takes no value"};
  } else if (equals != std::string::npos) {
    // "--output=" yields an empty value, which stands unless the rule's check refuses it.
    value = argument.substr(equals + 1);
  } else {
    // The next argument is taken as the value even when it starts with '-', so "-o -" gives "-".
    // Advancing it makes the caller's loop skip that argument.
    if (std::next(it) == end) return UsageError{name + " needs a value"};
    value = *++it;
  }
  // Checks run only for options that take a value, so a flag never reaches its check.
  if (rule->takes_value && rule->check) {
    if (auto refused = rule->check(value)) return UsageError{std::move(*refused)};
  }
  // A repeated option overwrites the earlier value. The key is the rule's long name, which is what
  // parse_options looks up.
  read.options[std::string(rule->name)] = std::move(value);
  return std::nullopt;
}

// Reads a group of short options ("-qf", "-oFILE", "-o FILE").
std::optional<UsageError> read_short_options(std::span<const std::string>::iterator& it,
                                             std::span<const std::string>::iterator end,
                                             std::span<const OptionRule> rules, CommandArguments& read) {
  // Copied, since it may move to the next argument while the group is still being read.
  const std::string argument = *it;
  // Starts at 1 to skip the leading dash.
  for (std::size_t at = 1; at < argument.size(); ++at) {
    const char letter = argument[at];
    const auto rule =
        std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.short_name == letter; });
    const std::string form{'-', letter};
    if (rule == rules.end()) return UsageError{"unknown option " + form};
    std::string value;
    if (rule->takes_value) {
      // The rest of the group is the value: "-oFILE" gives "FILE", and "-ofq" gives --output the
      // value "fq" rather than setting --force and --quiet.
      if (at + 1 < argument.size()) {
        value = argument.substr(at + 1);
      } else {
        if (std::next(it) == end) return UsageError{form + " needs a value"};
        value = *++it;
      }
      if (rule->check) {
        if (auto refused = rule->check(value)) return UsageError{std::move(*refused)};
      }
      read.options[std::string(rule->name)] = std::move(value);
      // The value used up the rest of the group, so no letters remain to read.
      return std::nullopt;
    }
    // A flag is stored with an empty value; only its presence matters to has().
    read.options[std::string(rule->name)] = "";
  }
  return std::nullopt;
}

}  // namespace

// Used for every usage error, so each one points the user to the help.
std::string usage_message(const UsageError& error) { return error.message + " (quillet --help explains the commands)"; }

std::optional<std::string> CommandArguments::value(std::string_view option) const {
  const auto found = options.find(option);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

std::span<const OptionRule> common_rules() { return common; }

// Returns either the sorted arguments or the first usage error found; nothing is read past that
// error.
std::variant<CommandArguments, UsageError> read_arguments(std::span<const std::string> arguments,
                                                          std::span<const OptionRule> rules, bool takes_operands) {
  CommandArguments read;
  // Without a lone "--", options_end is arguments.end() and every argument may be an option.
  const auto options_end = std::find(arguments.begin(), arguments.end(), "--");
  // Help is looked for before anything else is checked, so "encrypt --bogus -h" still gives help.
  // A "-h" after "--" is a file name.
  if (std::find_if(arguments.begin(), options_end, [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
      options_end) {
    read.help = true;
    return read;
  }
  for (auto it = arguments.begin(); it != arguments.end(); ++it) {
    const std::string& argument = *it;
    // Only the first "--" is dropped. A later "--" lies past options_end and becomes an operand.
    if (it == options_end) continue;
    // A lone "-" is an operand (standard input or output), as is everything after "--".
    const bool option = it < options_end && argument.size() > 1 && argument.starts_with('-');
    if (!option) {
      if (!takes_operands) return UsageError{"unexpected argument \"" + argument + "\""};
      read.operands.push_back(argument);
      continue;
    }
    // Both readers may advance it past a value argument.
    const auto refused = argument.starts_with("--") ? read_long_option(it, arguments.end(), rules, read)
                                                    : read_short_options(it, arguments.end(), rules, read);
    if (refused) return *refused;
    // A value may not swallow the "--" that ends the options.
    if (it == options_end) return UsageError{argument + " needs a value"};
  }
  return read;
}

// True for all nine help entries, including md5, split, link and help.
bool is_command(std::string_view name) {
  return find_help(name) != nullptr;
}

// Checks the first argument in a fixed order: --help/-h, then --version/-V, then help, then the
// commands table.
std::variant<Options, UsageError> parse_options(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return UsageError{"no command given"};
  Options options;
  const std::string& first = arguments[0];
  // Default Options mean the help action with an empty topic, so full help is shown; later
  // arguments are ignored.
  if (first == "--help" || first == "-h") return options;
  if (first == "--version" || first == "-V") {
    // --version accepts nothing after it, e.g. "--version x" is refused.
    if (arguments.size() > 1) return UsageError{"unexpected argument \"" + arguments[1] + "\""};
    options.action = Action::version;
    return options;
  }
  if (first == "help") {
    // "help" alone shows everything; "help COMMAND" must name a command in command_helps.
    if (arguments.size() > 2) return UsageError{"help takes one command"};
    if (arguments.size() == 2) {
      if (!is_command(arguments[1])) return UsageError{"unknown command \"" + arguments[1] + "\""};
      options.help_topic = arguments[1];
    }
    return options;
  }
  const auto command =
      std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == first; });
  // md5, split and link also end here, since commands holds only the file and text commands.
  if (command == commands.end()) return UsageError{"unknown command \"" + first + "\""};
  // subspan(1) drops the command name before the options are read.
  const auto read = read_arguments(std::span(arguments).subspan(1), command->rules, command->takes_files);
  if (const auto* error = std::get_if<UsageError>(&read)) return *error;
  const auto& given = std::get<CommandArguments>(read);
  if (given.help) {
    // The topic is the name as typed, e.g. "verify"; find_help later maps it to test.
    options.help_topic = first;
    return options;
  }
  options.action = command->action;
  options.files = given.operands;
  options.output = given.value("--output");
  options.zip = given.has("--zip");
  options.raw = given.has("--raw");
  options.force = given.has("--force");
  options.strong = given.has("--strong");
  options.quiet = given.has("--quiet");
  options.verbose = given.has("--verbose");
  options.pass = given.value("--pass");
  // Only encrypt-text's cipher_name admits a value here, and it admits only aes or blf, so any
  // other value means blf.
  if (const auto cipher = given.value("--cipher")) {
    options.cipher = *cipher == "aes" ? CipherChoice::aes : CipherChoice::blowfish;
  }
  // encrypt-text and decrypt-text take no files, so an empty list is fine for them.
  if (command->takes_files && options.files.empty()) return UsageError{"no files given"};
  // E.g. "encrypt -o out a b" is refused, since -o names the output of one input.
  if (options.output && options.files.size() != 1) return UsageError{"--output takes one input file"};
  if (options.output && options.zip) return UsageError{"--output cannot be given with --zip"};
  // A zip archive is built from named files, so standard input cannot be added to it.
  if (options.zip && std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
    return UsageError{"--zip cannot compress standard input"};
  }
  // One "-" is allowed; a second would read a stream that is already used up.
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    return UsageError{"standard input (-) can be read once"};
  }
  return options;
}

// Full help: the head, every command's usage in table order, then the three shared parts.
std::string help_text() {
  std::string text(help_head);
  for (const auto& command : command_helps) text.append(command.text);
  text.append(options_part).append(passwords_part).append(rest_part);
  return text;
}

std::string command_help_text(std::string_view command) {
  const CommandHelp* help = find_help(command);
  // An unknown name falls back to the full help instead of printing nothing.
  if (!help) return help_text();
  std::string text("Usage:\n");
  text.append(help->text);
  if (command != "help") text.append(options_part);
  if (uses_password(command)) text.append(passwords_part);
  return text;
}

void print_help(std::ostream& out, std::string_view topic) {
  const std::string text = topic.empty() ? help_text() : command_help_text(topic);
  // If the text cannot be converted to the terminal's encoding, it is printed as GBK bytes
  // unchanged.
  const auto shown = gbk_to_terminal(text);
  out << shown.value_or(text);
}

}  // namespace quillet::cli
