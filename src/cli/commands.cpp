#include "cli/commands.h"

#include "cli/replacing_files.h"
#include "cli/stderr_message_boxes.h"
#include "cli/terminal_text.h"
#include "pages/files/batch_row.h"
#include "format/output_names.h"
#include "format/passwords.h"
#include "format/text_actions.h"
#include "text/gbk.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <utility>
#include <variant>

namespace quillet::cli {
namespace {

using platform::Icon;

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

// The messages shown while one file is handled, kept for the file's one line. Nobody is there to
// answer, so a question counts as cancelled.
class RowMessages final : public platform::MessageBoxes {
public:
  platform::Answer show(std::string_view text, std::string_view, platform::Icon, platform::Buttons buttons) override {
    if (!texts_.empty()) texts_ += ' ';
    texts_ += text;
    return buttons == platform::Buttons::ok ? platform::Answer::ok : platform::Answer::cancel;
  }
  // The messages so far, cleared.
  std::string take() { return std::exchange(texts_, {}); }

private:
  std::string texts_;
};

// The file page's steps for one file, without a window: statuses and progress are not shown.
core::RowServices row_services(CommandContext& context, ReplacingFiles& files, RowMessages& messages) {
  return {files, messages, context.clock, context.keys.key_seed};
}

// One line per file: its result, and why when it failed; then a line for each file it left in
// place of its output.
int report(CommandContext& context, const core::RowOutcome& outcome, RowMessages& messages, ReplacingFiles& files,
           std::string_view success) {
  std::string line = outcome.object + ": " + std::string(outcome.line.result);
  if (const std::string why = messages.take(); !why.empty()) line += ": " + why;
  print_line(context.err, line);
  for (const auto& kept : files.take_kept_lines()) print_line(context.err, kept);
  return outcome.line.result == success ? exit_success : exit_failure;
}

int encrypt_files(const Options& options, CommandContext& context, const std::string& password) {
  RowMessages messages;
  ReplacingFiles files(context.files, options.force);
  const auto services = row_services(context, files, messages);
  int status = exit_success;
  for (const auto& file : options.files) {
    if (const auto refused = refusal(context, file, true)) {
      print_line(context.err, file + ": " + *refused);
      status = exit_failure;
      continue;
    }
    const auto outcome = core::encrypt_row(services, file, password, options.zip);
    if (report(context, outcome, messages, files, core::row_status::encrypted) != exit_success) status = exit_failure;
  }
  return status;
}

int decrypt_files(const Options& options, CommandContext& context, const std::string& password) {
  RowMessages messages;
  ReplacingFiles files(context.files, options.force);
  const auto services = row_services(context, files, messages);
  int status = exit_success;
  for (const auto& file : options.files) {
    const auto target = core::decryption_target(file);
    if (!target) {
      print_line(context.err, file + ": not an encrypted file name (.nef, .nez, or a name with \"_加密\")");
      status = exit_failure;
    } else if (const auto refused = refusal(context, file, false)) {
      print_line(context.err, file + ": " + *refused);
      status = exit_failure;
    } else if (report(context, core::decrypt_row(services, file, *target, password), messages, files,
                      core::row_status::decrypted) != exit_success) {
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

core::TextCipher text_cipher(CipherChoice choice) {
  if (choice == CipherChoice::aes) return core::TextCipher::aes;
  if (choice == CipherChoice::blowfish) return core::TextCipher::blowfish;
  return core::random_text_cipher();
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
  const auto encrypted = core::encrypt_request({*text, passwords.first, passwords.repeat}, text_cipher(options.cipher),
                                               context.keys.key_seed, context.boxes);
  if (!encrypted) return exit_failure;
  context.out << *encrypted << '\n';
  return exit_success;
}

int decrypt_text(const Options& options, CommandContext& context, const Passwords& passwords) {
  auto text = read_text(options, context);
  if (!text) return exit_failure;
  while (text->ends_with('\n') || text->ends_with('\r')) text->pop_back();
  const auto plain =
      core::decrypt_request({*text, passwords.first, passwords.repeat}, context.keys.key_seed, context.boxes);
  if (!plain) {
    // A wrong password has had its message; a body that does not decrypt has none of its own.
    const auto opened = core::open_text(*text, passwords.first, context.keys.key_seed);
    if (opened && opened->empty()) print_line(context.err, "the text is not an encrypted text, or it is damaged");
    return exit_failure;
  }
  if (options.raw) {
    context.out << *plain;
    return exit_success;
  }
  const auto shown = gbk_to_terminal(*plain);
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
      if (!core::passwords_agree(passwords.first, passwords.repeat)) {
        context.boxes.inform("您的密码没有输入，或者两次的输入不一致，请检查！", Icon::warning);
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
