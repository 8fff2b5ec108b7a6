#include "cli/commands.h"

#include "cli/action_words.h"
#include "cli/batch_order.h"
#include "cli/elapsed_time.h"
#include "cli/password_file.h"
#include "cli/print_line.h"
#include "cli/progress_meter.h"
#include "cli/replacing_files.h"
#include "cli/stream_files.h"
#include "cli/terminal_text.h"
#include "format/file_actions.h"
#include "format/file_format.h"
#include "format/output_names.h"
#include "format/passwords.h"
#include "format/strong_format.h"
#include "format/strong_key_cache.h"
#include "format/text_actions.h"
#include "platform/ordered_parallel_map.h"
#include "platform/output_file.h"
#include "text/gbk.h"
#include "zip/zip_reader.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <istream>
#include <iterator>
#include <limits>
#include <ostream>
#include <utility>
#include <variant>
#include <vector>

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

std::string password_file_failure_text(PasswordFileFailure failure) {
  switch (failure) {
    case PasswordFileFailure::not_text: return "the password file is not UTF-8, UTF-16 or GBK text";
    case PasswordFileFailure::not_gbk: return "the password file holds a character GBK cannot hold";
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
      auto from_file = password_from_file(*content);
      if (const auto* failure = std::get_if<PasswordFileFailure>(&from_file)) {
        return UsageError{password_file_failure_text(*failure)};
      }
      password = std::move(std::get<std::string>(from_file));
    }
    return Passwords{*password, *password};
  }
  const auto first = context.ask_password("Password: ");
  const auto repeat =
      twice && std::holds_alternative<std::string>(first) ? context.ask_password("Repeat the password: ") : first;
  for (const auto* answer : {&first, &repeat}) {
    if (const auto* failure = std::get_if<PromptFailure>(answer)) return UsageError{prompt_failure_text(*failure)};
  }
  return Passwords{std::get<std::string>(first), std::get<std::string>(repeat)};
}

// Why a file named on the command line is not given to the file cipher at all; nullopt when it is.
std::optional<std::string> refusal(CommandContext& context, const std::string& file, bool encrypting) {
  if (file == "-") return std::nullopt;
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

// The name a file goes by in a message.
std::string shown_name(const std::string& path) {
  if (path == StreamFiles::input_path() || path == StreamFiles::piped_input_path()) return "(standard input)";
  if (path == StreamFiles::output_path()) return "(standard output)";
  return path;
}

// The file system of a file command: standard input and output stand for files, and an existing
// output is replaced only with --force.
enum class Direction { encrypting, decrypting };

struct CommandFiles {
  CommandFiles(const Options& options, CommandContext& context, Direction direction)
      : streams(context.files, context.in, context.out, context.temporary_folder, spool_limit(options, direction)),
        replacing(streams, options.force) {}
  // Standard input to encrypt beyond what the compatible format holds is not read: the action
  // refuses it for its size. The strong format has no such limit, and an encrypted input may be
  // in either format.
  static std::int64_t spool_limit(const Options& options, Direction direction) {
    const bool limited = direction == Direction::encrypting && !options.strong;
    return limited ? format::max_plain_size + 1 : std::numeric_limits<std::int64_t>::max() - 1;
  }
  StreamFiles streams;
  ReplacingFiles replacing;
};

format::FileActionServices action_services(const Options& options, CommandContext& context,
                                           platform::FileSystem& files, ProgressMeter& meter) {
  format::FileActionServices services{files, context.clock, context.keys.key_seed,
                                      options.strong ? format::EncryptionFormat::strong
                                                     : format::EncryptionFormat::compatible};
  services.step = [&meter](int, int, const std::string& input) { meter.start(input); };
  return services;
}

// Why the action on a file failed. Standard output cannot wait for the last chunk: it has had every
// group of chunks that authenticated before the damage.
std::string_view failure_reason(const format::FileActionFailure& failure, const std::string& object) {
  const bool damaged = failure == format::FileActionFailure(format::FileDecryptionFailure::damaged);
  if (damaged && object == StreamFiles::output_path()) {
    return "the file is damaged or was changed; standard output has only the part before the damage";
  }
  return failure_words(failure);
}

// One line per file: its result, and why when it failed, with the time it took (seconds) under
// --verbose; then a line for each file it left in place of its output.
int report(const Options& options, CommandContext& context, const format::FileActionOutcome& outcome,
           const std::vector<std::string>& kept_lines, const std::string& seconds) {
  std::string line = shown_name(outcome.object) + ": " + std::string(result_words(outcome));
  if (outcome.failure) {
    const std::string_view why = failure_reason(*outcome.failure, outcome.object);
    if (!why.empty()) line += ": " + std::string(why);
  }
  if (options.verbose) line += " (" + seconds + ")";
  if (outcome.failure || !options.quiet) print_line(context.err, line);
  for (const auto& kept : kept_lines) print_line(context.err, kept);
  return outcome.failure ? exit_failure : exit_success;
}

void refuse(CommandContext& context, const std::string& file, const std::string& why) {
  print_line(context.err, file + ": " + why);
}

// What became of a file of a batch: its action's outcome, or why it was not worked on.
using BatchOutcome = std::variant<format::FileActionOutcome, std::string>;

// The action on a file named on the command line, through services.
using BatchAction = std::function<BatchOutcome(const format::FileActionServices& services, const std::string& file)>;

// Works on the files of a batch (as named, and where each stands among the others), with one
// strong key cache for them all, and reports each in the order given. The next file starts while
// the one before is still being written, unless standard input or output, or --output, is in the
// batch: then one at a time. The progress line follows the first file not yet reported. Returns
// the exit status.
int run_batch(const Options& options, CommandContext& context, CommandFiles& files,
              const std::vector<BatchPlace>& places, const BatchAction& action) {
  struct Result {
    BatchOutcome outcome;
    std::string seconds;
    std::vector<std::string> kept_lines;  // name the files kept in place of its outputs
  };
  ProgressMeter meter(files.replacing, context.err, context.progress);
  format::StrongKeyCache keys;
  std::atomic<int> shown{0};
  const bool one_at_a_time = options.output || std::ranges::find(options.files, "-") != options.files.end();
  int status = exit_success;
  platform::ordered_parallel_map<Result>(
      static_cast<int>(options.files.size()), one_at_a_time ? 1 : batch_width(),
      [&](int item) {
        ReplacingFiles replacing(meter.files(), options.force);  // the files this one keeps
        auto services = action_services(options, context, replacing, meter);
        services.strong_keys = &keys;
        services.step = [&meter, &shown, item](int, int, const std::string& input) {
          if (shown == item) meter.start(input);
        };
        const ElapsedTime time;
        auto outcome = action(services, options.files[static_cast<std::size_t>(item)]);
        return Result{std::move(outcome), time.seconds_text(), replacing.take_kept_lines()};
      },
      [&](int item, const Result& result) {
        meter.finish();
        shown = item + 1;
        if (const auto* why = std::get_if<std::string>(&result.outcome)) {
          refuse(context, options.files[static_cast<std::size_t>(item)], *why);
          status = exit_failure;
        } else if (report(options, context, std::get<format::FileActionOutcome>(result.outcome), result.kept_lines,
                          result.seconds) != exit_success) {
          status = exit_failure;
        }
      },
      [&places](int item, int earlier) {
        return waits_for(places[static_cast<std::size_t>(item)], places[static_cast<std::size_t>(earlier)]);
      });
  return status;
}

int encrypt_files(const Options& options, CommandContext& context, const std::string& password) {
  const bool to_output = options.output ? *options.output == "-" : options.files.front() == "-";
  if (to_output && context.output_is_terminal) {
    print_line(context.err, "encrypted data is not written to a terminal; give -o FILE or redirect standard output");
    return exit_usage;
  }
  CommandFiles files(options, context, Direction::encrypting);
  std::vector<BatchPlace> places;
  for (const auto& file : options.files) {
    places.push_back(batch_place(context.files, {file, format::encryption_target(file, options.zip)}, false));
  }
  return run_batch(options, context, files, places,
                   [&](const format::FileActionServices& services, const std::string& file) -> BatchOutcome {
                     if (auto refused = refusal(context, file, true)) return std::move(*refused);
                     const std::string source = file == "-" ? StreamFiles::input_path() : file;
                     std::string output = format::encryption_target(source, options.zip);
                     if (options.output || file == "-") {
                       output = options.output.value_or("-") == "-" ? StreamFiles::output_path() : *options.output;
                       files.streams.redirect(format::encryption_target(source, false), output);
                     }
                     // Standard input is encrypted into the strong format as it comes; the
                     // compatible format needs its length first, so then it is read whole first.
                     if (file == "-" && options.strong) {
                       return format::encrypt_stream_action(services, StreamFiles::piped_input_path(), output,
                                                            password);
                     }
                     return format::encrypt_file_action(services, source, password, options.zip);
                   });
}

// Where path decrypts to, with -o and standard input and output taken into account, or why it
// cannot be decrypted.
std::variant<format::DecryptionTarget, std::string> decryption_target(const Options& options, const std::string& file) {
  auto target = file == "-" ? std::optional(format::DecryptionTarget{format::EncryptedKind::nef, ""})
                            : format::decryption_target(file);
  if (!target) return std::string("not an encrypted file name (.nef, .nez, or a name with \"_加密\")");
  if (options.output || file == "-") {
    if (target->kind == format::EncryptedKind::nez) {
      return std::string("a .nez file unpacks beside itself; --output does not apply to it");
    }
    const std::string output = options.output.value_or("-");
    target->output = output == "-" ? StreamFiles::output_path() : output;
  }
  return *target;
}

// An encrypted file named on the command line, and where it decrypts to.
struct EncryptedInput {
  std::string source;
  format::DecryptionTarget target;
  bool as_it_comes;  // standard input in the strong format, which is decrypted as it comes
};

// The encrypted input that file names, or why it is not decrypted. Standard input is told apart by
// its first bytes: the strong format is read as it comes, the compatible one whole first.
std::variant<EncryptedInput, std::string> encrypted_input(const Options& options, CommandContext& context,
                                                          StreamFiles& streams, const std::string& file) {
  auto decrypts_to = decryption_target(options, file);
  if (auto* why = std::get_if<std::string>(&decrypts_to)) return std::move(*why);
  const auto& target = std::get<format::DecryptionTarget>(decrypts_to);
  if (auto refused = refusal(context, file, false)) return std::move(*refused);
  if (file != "-") return EncryptedInput{file, target, false};
  if (format::strong::starts_with_magic(streams.input_start(format::strong::magic_size))) {
    return EncryptedInput{StreamFiles::piped_input_path(), target, true};
  }
  return EncryptedInput{StreamFiles::input_path(), target, false};
}

int decrypt_files(const Options& options, CommandContext& context, const std::string& password) {
  CommandFiles files(options, context, Direction::decrypting);
  std::vector<BatchPlace> places;
  for (const auto& file : options.files) {
    const auto decrypts_to = decryption_target(options, file);
    const auto* target = std::get_if<format::DecryptionTarget>(&decrypts_to);
    // A .nez archive may unpack anything beside itself.
    places.push_back(target ? batch_place(context.files, {file, target->output},
                                          target->kind == format::EncryptedKind::nez)
                            : BatchPlace{});
  }
  return run_batch(options, context, files, places,
                   [&](const format::FileActionServices& services, const std::string& file) -> BatchOutcome {
                     auto found = encrypted_input(options, context, files.streams, file);
                     if (auto* why = std::get_if<std::string>(&found)) return std::move(*why);
                     const auto& input = std::get<EncryptedInput>(found);
                     if (input.as_it_comes) {
                       return format::decrypt_stream_action(services, input.source, input.target.output, password);
                     }
                     return format::decrypt_file_action(services, input.source, input.target, password);
                   });
}

// Removes everything in a folder; only for the scratch folder of a test.
void remove_contents(platform::FileSystem& files, const std::string& folder) {
  for (const auto& name : files.entry_names(folder)) {
    const std::string path = files.join(folder, name);
    if (files.is_directory(path)) {
      remove_contents(files, path);
      (void)files.remove_folder(path);
    } else {
      (void)files.remove(path);
    }
  }
}

// Whether the archive decrypted from a .nez file unpacks whole: it is unpacked into a scratch
// folder in the temporary folder, which goes again.
std::optional<format::FileActionFailure> test_archive(CommandContext& context, platform::FileSystem& files,
                                                      const std::string& path, std::string_view password, int count) {
  const std::string near = context.temporary_folder + "quillet-test";
  const platform::ScratchFile archive(files, near + ".zip");
  if (!archive.ok()) return format::ArchiveFailure::no_scratch;
  const format::FileCipherServices cipher{files, context.keys.key_seed};
  if (const auto failure = format::decrypt_file(cipher, path, archive.path(), password, count)) return *failure;
  platform::ScratchFolder folder(files, near);
  if (!folder.ok()) return format::ArchiveFailure::no_scratch;
  const auto unpacked = zip::extract_all(files, archive.path(), folder.path(), {});
  remove_contents(files, folder.path());  // the scratch folder then removes itself
  if (unpacked == zip::ExtractResult::ok) return std::nullopt;
  // An archive that unpacks whole but for room in the temporary folder is not damaged.
  const auto failure = format::unpacking_failure(unpacked);
  const bool no_room = failure == format::ArchiveFailure::no_space || failure == format::ArchiveFailure::not_unpacked;
  return no_room ? format::ArchiveFailure::no_scratch : failure;
}

// Why the encrypted input does not decrypt whole under password; nullopt when it does.
std::optional<format::FileActionFailure> test_failure(CommandContext& context, ProgressMeter& meter,
                                                      const format::FileActionServices& services,
                                                      const EncryptedInput& input, const std::string& password) {
  if (input.as_it_comes) {
    return format::decrypt_stream_action(services, input.source, StreamFiles::discard_path(), password).failure;
  }
  const format::FileCipherServices cipher{meter.files(), context.keys.key_seed};
  const auto check = format::check_file_password(cipher, input.source, password);
  if (const auto* wrong = std::get_if<format::PasswordCheckFailure>(&check)) return *wrong;
  meter.start(input.source);
  if (input.target.kind == format::EncryptedKind::nez) {
    return test_archive(context, meter.files(), input.source, password, std::get<int>(check));
  }
  if (const auto failure =
          format::decrypt_file(cipher, input.source, StreamFiles::discard_path(), password, std::get<int>(check))) {
    return *failure;
  }
  return std::nullopt;
}

// quillet test: the password and the contents of each file, nothing written.
int test_files(const Options& options, CommandContext& context, const std::string& password) {
  CommandFiles files(options, context, Direction::decrypting);
  ProgressMeter meter(files.replacing, context.err, context.progress);
  const auto services = action_services(options, context, meter.files(), meter);
  int status = exit_success;
  for (const auto& file : options.files) {
    const auto found = encrypted_input(options, context, files.streams, file);
    if (const auto* why = std::get_if<std::string>(&found)) {
      refuse(context, file, *why);
      status = exit_failure;
      continue;
    }
    const ElapsedTime time;
    const auto failure = test_failure(context, meter, services, std::get<EncryptedInput>(found), password);
    meter.finish();
    std::string line = (file == "-" ? std::string("(standard input)") : file) + ": " + (failure ? "FAILED" : "OK");
    if (failure) {
      if (const std::string_view why = failure_words(*failure); !why.empty()) line += ": " + std::string(why);
      status = exit_failure;
    }
    if (options.verbose) line += " (" + time.seconds_text() + ")";
    if (failure || !options.quiet) print_line(context.err, line);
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
  const auto encrypted =
      format::encrypt_request({*text, passwords.first, passwords.repeat}, text_cipher(options.cipher),
                              context.keys.key_seed,
                              options.strong ? format::EncryptionFormat::strong : format::EncryptionFormat::compatible);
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
  const bool reads_input = options.action == Action::encrypt_text || options.action == Action::decrypt_text ||
                           std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
  if (reads_input && options.pass && *options.pass == "file:/dev/stdin") {
    print_line(context.err, "standard input cannot hold both the password and the data");
    return exit_usage;
  }
  const auto obtained = obtain_passwords(options, context, encrypting);
  if (const auto* error = std::get_if<UsageError>(&obtained)) {
    print_line(context.err, error->message);
    return exit_usage;
  }
  const auto& passwords = std::get<Passwords>(obtained);
  switch (options.action) {
    case Action::encrypt:
    case Action::decrypt:
    case Action::test:
      if (!format::passwords_agree(passwords.first, passwords.repeat)) {
        print_line(context.err, "no password was given, or the two passwords differ");
        return exit_failure;
      }
      if (options.action == Action::encrypt) return encrypt_files(options, context, passwords.first);
      if (options.action == Action::decrypt) return decrypt_files(options, context, passwords.first);
      return test_files(options, context, passwords.first);
    case Action::encrypt_text: return encrypt_text(options, context, passwords);
    case Action::decrypt_text: return decrypt_text(options, context, passwords);
    case Action::help:
    case Action::version: break;
  }
  return exit_usage;
}

}  // namespace quillet::cli
