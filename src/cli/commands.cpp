#include "cli/commands.h"

#include "cli/action_words.h"
#include "cli/print_line.h"
#include "cli/replacing_files.h"
#include "cli/terminal_text.h"
#include "format/file_actions.h"
#include "format/output_names.h"
#include "format/passwords.h"
#include "format/text_actions.h"
#include "text/gbk.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <variant>

namespace quillet::cli {
namespace {

struct Passwords {
  std::string first;
  std::string repeat;
};

std::string prompt_failure_text(PromptFailure failure) {
  switch (failure) {
    case PromptFailure::no_terminal: return "no terminal to ask for the password on; use --pass";
    case PromptFailure::no_answer: return "no password was given (the input ended at the prompt)";
    case PromptFailure::not_gbk: return "the password holds a character GBK cannot hold";
  }
  return {};
}

// The password from --pass, or asked for on the terminal (twice when twice is set).
std::variant<Passwords, UsageError> obtain_passwords(const Options& options, CommandContext& context, bool twice) {
  if (const auto& source = options.pass) {
    std::optional<std::string> password;
    if (source->starts_with("env:")) {
      password = context.environment(std::string_view(*source).substr(4));
      if (!password) return UsageError{"the environment variable " + source->substr(4) + " is not set or not GBK text"};
    } else {
      // Read to its end, so that a pipe (/dev/stdin, a process substitution) serves as well.
      const auto content = platform::read_whole_file(context.files, source->substr(5));
      if (!content) return UsageError{"cannot read the password file " + source->substr(5)};
      password = terminal_to_gbk(content->substr(0, content->find('\n')));
      if (!password) return UsageError{"the password file holds a character GBK cannot hold"};
      if (password->ends_with('\r')) password->pop_back();
    }
    return Passwords{*password, *password};
  }
  const auto first = context.ask_password("请输入密码：");
  const auto repeat = twice && std::holds_alternative<std::string>(first) ? context.ask_password("请重复输入密码：") : first;
  for (const auto* answer : {&first, &repeat}) {
    if (const auto* failure = std::get_if<PromptFailure>(answer)) return UsageError{prompt_failure_text(*failure)};
  }
  return Passwords{std::get<std::string>(first), std::get<std::string>(repeat)};
}

// Why a file named on the command line is not given to the file cipher at all; nullopt when it is.
std::optional<std::string> refusal(CommandContext& context, const std::string& file, bool encrypting) {
  // The file cipher trims the names it is given for the window's sake; here a name means exactly
  // the file it names, so one that trimming would change is not handed over.
  if (encrypting && text::trim(file) != file) {
    return "a name that begins or ends with a space is not encrypted (the file cipher would take it without them)";
  }
  // A pipe or a device would block the cipher or never end.
  if (context.files.exists(file) && !context.files.file_size(file)) {
    return std::string("not a plain file (a folder, a pipe or a device); only plain files are ") +
           (encrypting ? "encrypted" : "decrypted");
  }
  return std::nullopt;
}

// The file action of the file page, without a window: its stages and progress are not shown.
format::FileActionServices action_services(CommandContext& context, ReplacingFiles& files) {
  return {files, context.clock, context.keys.key_seed};
}

// One line per file: its result, and why when it failed; then a line for each file it left in
// place of its output.
int report(CommandContext& context, const format::FileActionOutcome& outcome, ReplacingFiles& files) {
  std::string line = outcome.object + ": " + std::string(result_words(outcome));
  if (outcome.failure) {
    if (const std::string_view why = failure_words(*outcome.failure); !why.empty()) line += ": " + std::string(why);
  }
  print_line(context.err, line);
  for (const auto& kept : files.take_kept_lines()) print_line(context.err, kept);
  return outcome.failure ? exit_failure : exit_success;
}

int encrypt_files(const Options& options, CommandContext& context, const std::string& password) {
  ReplacingFiles files(context.files, options.force);
  const auto services = action_services(context, files);
  int status = exit_success;
  for (const auto& file : options.files) {
    if (const auto refused = refusal(context, file, true)) {
      print_line(context.err, file + ": " + *refused);
      status = exit_failure;
      continue;
    }
    const auto outcome = format::encrypt_file_action(services, file, password, options.zip);
    if (report(context, outcome, files) != exit_success) status = exit_failure;
  }
  return status;
}

int decrypt_files(const Options& options, CommandContext& context, const std::string& password) {
  ReplacingFiles files(context.files, options.force);
  const auto services = action_services(context, files);
  int status = exit_success;
  for (const auto& file : options.files) {
    const auto target = format::decryption_target(file);
    if (!target) {
      print_line(context.err, file + ": not an encrypted file name (.nef, .nez, or a name with \"_加密\")");
      status = exit_failure;
    } else if (const auto refused = refusal(context, file, false)) {
      print_line(context.err, file + ": " + *refused);
      status = exit_failure;
    } else if (report(context, format::decrypt_file_action(services, file, *target, password), files) != exit_success) {
      status = exit_failure;
    }
  }
  return status;
}

// Standard input as GBK text; nullopt (after a message) when it cannot be converted.
std::optional<std::string> read_text(const Options& options, CommandContext& context) {
  const std::string input{std::istreambuf_iterator<char>(context.in), {}};
  if (options.raw) return input;
  auto text = terminal_to_gbk(input);
  if (!text) print_line(context.err, "the text holds a character GBK cannot hold (--raw passes GBK bytes)");
  return text;
}

format::TextCipher text_cipher(CipherChoice choice) {
  if (choice == CipherChoice::aes) return format::TextCipher::aes;
  if (choice == CipherChoice::blowfish) return format::TextCipher::blowfish;
  return format::random_text_cipher();
}

int encrypt_text(const Options& options, CommandContext& context, const Passwords& passwords) {
  const auto text = read_text(options, context);
  if (!text) return exit_failure;
  if (text->find('\0') != std::string::npos) {
    print_line(context.err,
               "the text holds a zero byte: an encrypted text ends at its first zero byte, so it would not come back "
               "whole");
    return exit_usage;
  }
  const auto encrypted = format::encrypt_request({*text, passwords.first, passwords.repeat}, text_cipher(options.cipher),
                                               context.keys.key_seed);
  if (const auto* failure = std::get_if<format::TextFailure>(&encrypted)) {
    print_line(context.err, text_failure_words(*failure, true));
    return exit_failure;
  }
  context.out << std::get<std::string>(encrypted) << '\n';
  return exit_success;
}

int decrypt_text(const Options& options, CommandContext& context, const Passwords& passwords) {
  auto text = read_text(options, context);
  if (!text) return exit_failure;
  while (text->ends_with('\n') || text->ends_with('\r')) text->pop_back();
  const auto decrypted = format::decrypt_request({*text, passwords.first, passwords.repeat}, context.keys.key_seed);
  if (const auto* failure = std::get_if<format::TextFailure>(&decrypted)) {
    print_line(context.err, text_failure_words(*failure, false));
    return exit_failure;
  }
  const auto& plain = std::get<std::string>(decrypted);
  if (options.raw) {
    context.out << plain;
    return exit_success;
  }
  const auto shown = gbk_to_terminal(plain);
  if (!shown) {
    print_line(context.err, "the decrypted text cannot be shown in the terminal's encoding; --raw gives its GBK bytes");
    return exit_failure;
  }
  context.out << *shown;
  return exit_success;
}

}  // namespace

int run_command(const Options& options, CommandContext& context) {
  const bool encrypting = options.action == Action::encrypt || options.action == Action::encrypt_text;
  const auto obtained = obtain_passwords(options, context, encrypting);
  if (const auto* error = std::get_if<UsageError>(&obtained)) {
    print_line(context.err, error->message);
    return exit_usage;
  }
  const auto& passwords = std::get<Passwords>(obtained);
  switch (options.action) {
    case Action::encrypt:
    case Action::decrypt:
      if (!format::passwords_agree(passwords.first, passwords.repeat)) {
        print_line(context.err, "您的密码没有输入，或者两次的输入不一致，请检查！");
        return exit_failure;
      }
      return options.action == Action::encrypt ? encrypt_files(options, context, passwords.first)
                                               : decrypt_files(options, context, passwords.first);
    case Action::encrypt_text: return encrypt_text(options, context, passwords);
    case Action::decrypt_text: return decrypt_text(options, context, passwords);
    case Action::help: break;
  }
  return exit_usage;
}

}  // namespace quillet::cli
