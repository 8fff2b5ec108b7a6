#include "cli/tool_commands.h"

#include "cli/action_words.h"
#include "cli/commands.h"
#include "cli/elapsed_time.h"
#include "cli/options.h"
#include "cli/print_line.h"
#include "cli/progress_meter.h"
#include "cli/stream_files.h"
#include "cli/replacing_files.h"
#include "cli/terminal_text.h"
#include "platform/ordered_parallel_map.h"
#include "text/gbk.h"
#include "tools/file_md5.h"
#include "tools/file_split.h"
#include "tools/link_converter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <sstream>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace quillet::cli {
namespace {

int usage(std::ostream& err, std::string message) {
  print_line(err, usage_message({std::move(message)}));
  return exit_usage;
}

// Progress reports of the tools, shown by meter.
std::function<void(std::int64_t, std::int64_t)> meter_callback(ProgressMeter& meter) {
  return [&meter](std::int64_t done, std::int64_t total) { meter.show(done, total); };
}

// One GBK line on out in the terminal's encoding; false when the terminal cannot show it.
bool put_line(std::ostream& out, std::string_view gbk) {
  const auto shown = gbk_to_terminal(gbk);
  if (!shown) return false;
  out << *shown << '\n';
  return true;
}

// A name as md5sum writes it: a name holding a backslash or a line break is escaped, and the
// line then starts with a backslash. Escapes are made and undone on whole GBK characters: the
// second byte of a double-byte character may be 0x5C, and is no backslash.
struct EscapedName {
  bool escaped = false;
  std::string name;
};

EscapedName escape_name(std::string_view name) {
  std::string escaped = text::replace_all(name, "\\", "\\\\");
  escaped = text::replace_all(escaped, "\n", "\\n");
  escaped = text::replace_all(escaped, "\r", "\\r");
  // Each escape is one byte longer than the character it stands for.
  const bool changed = escaped.size() != name.size();
  return {changed, std::move(escaped)};
}

// The name an escaped line gives; nullopt for an escape md5sum does not write.
std::optional<std::string> unescape_name(std::string_view name) {
  std::string result;
  std::size_t i = 0;
  while (i < name.size()) {
    if (name[i] != '\\') {
      const std::size_t length = text::char_length(name, i);
      result += name.substr(i, length);
      i += length;
      continue;
    }
    if (i + 1 == name.size()) return std::nullopt;
    const char escaped = name[i + 1];
    if (escaped == '\\') {
      result += '\\';
    } else if (escaped == 'n') {
      result += '\n';
    } else if (escaped == 'r') {
      result += '\r';
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return result;
}

bool is_hex_digest(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// One line of md5sum's output: the digest and the listed file's name.
struct ListedFile {
  std::string digest;
  bool escaped;         // the line starts with a backslash
  std::string written;  // the name as the line has it: in the terminal's encoding, escapes kept
  std::optional<std::string> name;  // as GBK, escapes undone; nullopt when GBK cannot hold it
};

std::optional<ListedFile> listed_file(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const bool escaped = line.starts_with('\\');
  if (escaped) line.remove_prefix(1);
  if (line.size() < 35 || !is_hex_digest(line.substr(0, 32)) || line[32] != ' ' || (line[33] != ' ' && line[33] != '*')) {
    return std::nullopt;
  }
  ListedFile entry{std::string(line.substr(0, 32)), escaped, std::string(line.substr(34)), std::nullopt};
  // The name becomes GBK before its escapes are undone: in the terminal's encoding (GBK itself
  // on a Windows console) the second byte of a character may be 0x5C too.
  entry.name = terminal_to_gbk(entry.written);
  if (entry.name && escaped) {
    entry.name = unescape_name(*entry.name);
    if (!entry.name) return std::nullopt;
  }
  return entry;
}

// A listed file's name as md5sum shows it in its results: escaped again, in the terminal's
// encoding (as the list has it when it is no GBK text).
std::string shown_name(const ListedFile& entry) {
  if (entry.name) {
    const auto escaped = escape_name(*entry.name);
    if (const auto shown = gbk_to_terminal(escaped.name)) return (escaped.escaped ? "\\" : "") + *shown;
  }
  return (entry.escaped ? "\\" : "") + entry.written;
}

// The digest of a file, or why there is none, and the time its work took.
struct TimedDigest {
  std::variant<std::string, tools::Md5Failure> digest;
  std::string seconds;  // "1.23 s"
};

// The digests of the files at paths (nullopt: a name that cannot be opened), several files at
// once (two at least: one file's reading waits on the disk while another is hashed), each given
// to take in the order of paths as soon as it and those before it are ready. The progress line
// follows the first file not yet taken.
void digests_in_order(platform::FileSystem& files, const std::vector<std::optional<std::string>>& paths,
                      ProgressMeter& meter, const std::function<void(std::size_t, TimedDigest)>& take) {
  std::atomic<int> shown{0};
  platform::ordered_parallel_map<TimedDigest>(
      static_cast<int>(paths.size()), std::max(2, platform::core_count()),
      [&](int item) {
        const ElapsedTime time;
        const auto& path = paths[static_cast<std::size_t>(item)];
        if (!path) return TimedDigest{tools::Md5Failure::cannot_open, time.seconds_text()};
        auto digest = tools::file_md5(files, *path, [&meter, &shown, item](std::int64_t done, std::int64_t total) {
          if (shown == item) meter.show(done, total);
        });
        return TimedDigest{std::move(digest), time.seconds_text()};
      },
      [&](int item, TimedDigest result) {
        meter.finish();
        shown = item + 1;
        take(static_cast<std::size_t>(item), std::move(result));
      });
}

// The line --verbose adds on standard error for each file.
void print_time(std::ostream& err, const std::string& path, const TimedDigest& result) {
  print_line(err, path + ": md5 (" + result.seconds + ")");
}

// quillet md5 -c [--strict] LIST...: each file listed checked against its digest. A line that is
// no digest and name is counted and passed over, and with --strict fails the check.
int md5_check(const CommandArguments& arguments, platform::FileSystem& files, std::ostream& out, std::ostream& err,
              ProgressMeter& meter) {
  const bool quiet = arguments.has("--quiet");
  const bool verbose = arguments.has("--verbose");
  int status = exit_success;
  int failed = 0;
  int unreadable = 0;
  int malformed = 0;
  for (const auto& list_path : arguments.operands) {
    const auto list = platform::read_whole_file(files, list_path == "-" ? StreamFiles::input_path() : list_path);
    if (!list) {
      print_line(err, list_path + ": the list cannot be read");
      status = exit_failure;
      continue;
    }
    std::vector<ListedFile> entries;
    std::size_t at = 0;
    while (at < list->size()) {
      const std::size_t end = std::min(list->find('\n', at), list->size());
      const std::string_view line = std::string_view(*list).substr(at, end - at);
      at = end + 1;
      if (line.empty()) continue;
      if (auto entry = listed_file(line)) {
        entries.push_back(std::move(*entry));
      } else {
        ++malformed;
      }
    }
    std::vector<std::optional<std::string>> paths;
    for (const auto& entry : entries) paths.push_back(entry.name);
    digests_in_order(files, paths, meter, [&](std::size_t i, const TimedDigest& result) {
      const ListedFile& entry = entries[i];
      const std::string shown = shown_name(entry);
      const std::string name = entry.name.value_or(entry.written);
      if (const auto* failure = std::get_if<tools::Md5Failure>(&result.digest)) {
        print_line(err, name + ": " + std::string(md5_failure_words(*failure)));
        out << shown << ": FAILED open or read\n";
        ++unreadable;
        return;
      }
      const bool same = std::get<std::string>(result.digest) == text::to_lower_ascii(entry.digest);
      if (!same) ++failed;
      if (!same || !quiet) out << shown << (same ? ": OK\n" : ": FAILED\n");
      if (verbose) print_time(err, name, result);
    });
    if (entries.empty()) {
      print_line(err, list_path + ": no properly formatted MD5 checksum lines found");
      status = exit_failure;
    }
  }
  if (malformed > 0) print_line(err, "WARNING: " + std::to_string(malformed) + " line(s) are improperly formatted");
  if (unreadable > 0) print_line(err, "WARNING: " + std::to_string(unreadable) + " listed file(s) could not be read");
  if (failed > 0) print_line(err, "WARNING: " + std::to_string(failed) + " computed checksum(s) did NOT match");
  return failed > 0 || unreadable > 0 || (arguments.has("--strict") && malformed > 0) ? exit_failure : status;
}

// quillet md5 [--upper] FILE..., or md5 -c [--strict] LIST...
int md5(const CommandArguments& arguments, platform::FileSystem& system, std::ostream& out, std::ostream& err,
        const ToolStreams& streams) {
  if (arguments.operands.empty()) return usage(err, "no files given");
  if (arguments.has("--strict") && !arguments.has("--check")) {
    return usage(err, "--strict is for checking lists (--check)");
  }
  if (std::count(arguments.operands.begin(), arguments.operands.end(), "-") > (streams.in ? 1 : 0)) {
    return usage(err, "standard input (-) can be read once");
  }
  std::istringstream nothing;
  StreamFiles files(system, streams.in ? *streams.in : nothing, out, streams.temporary_folder,
                    std::numeric_limits<std::int64_t>::max() - 1);
  ProgressMeter meter(files, err, streams.progress);
  if (arguments.has("--check")) return md5_check(arguments, files, out, err, meter);
  const bool upper = arguments.has("--upper");
  const bool verbose = arguments.has("--verbose");
  std::vector<std::optional<std::string>> paths;
  for (const auto& path : arguments.operands) paths.emplace_back(path == "-" ? StreamFiles::input_path() : path);
  int status = exit_success;
  digests_in_order(files, paths, meter, [&](std::size_t i, const TimedDigest& result) {
    const std::string& path = arguments.operands[i];
    if (const auto* failure = std::get_if<tools::Md5Failure>(&result.digest)) {
      print_line(err, path + ": " + std::string(md5_failure_words(*failure)));
      status = exit_failure;
      return;
    }
    const auto& digest = std::get<std::string>(result.digest);
    // As md5sum writes it: the digest, two blanks, the name.
    const auto escaped = escape_name(path);
    if (!put_line(out, (escaped.escaped ? "\\" : "") + (upper ? text::to_upper_ascii(digest) : digest) + "  " +
                           escaped.name)) {
      print_line(err, path + ": the name cannot be shown in the terminal's encoding");
      status = exit_failure;
    }
    if (verbose) print_time(err, path, result);
  });
  return status;
}

// The character of a name that the merge script cannot hold; nullopt when there is none.
std::optional<std::string_view> unscriptable_character(std::string_view name) {
  if (name.find('"') != std::string_view::npos) return "a double quote (\")";
  if (name.find('\r') != std::string_view::npos) return "a carriage return";
  if (name.find('\n') != std::string_view::npos) return "a line feed";
  return std::nullopt;
}

// quillet split --size KB [--out DIR] [--force] FILE
int split(const CommandArguments& arguments, platform::FileSystem& system, std::ostream& out, std::ostream& err,
          const ToolStreams& streams) {
  const auto size = arguments.value("--size");
  auto folder = arguments.value("--out");
  const auto& paths = arguments.operands;
  if (!size) return usage(err, "--size is required");
  // On the command line the size is a number and nothing else; the page's box, which reads the
  // digits at the front of what is typed, is more forgiving.
  if (!std::all_of(size->begin(), size->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return usage(err, "--size takes a whole number of kilobytes, at least 1");
  }
  if (paths.size() != 1) return usage(err, "split takes one file");
  const std::string& source = paths.front();
  // The pieces and the merge script are named after the file and the script joins them into it:
  // standard input has no name to give them. (A file named "-" is ./-.)
  if (source == "-") {
    return usage(err, "split cannot read standard input (-): the pieces and the merge script are named after the "
                      "file; save the input to a file and split that");
  }
  ReplacingFiles files(system, arguments.has("--force"));
  // The merge script names the file in double quotes, one command a line.
  if (const auto character = unscriptable_character(tools::file_name_of(files, source))) {
    print_line(err, source + ": the name holds " + std::string(*character) +
                        ", which the merge script cannot hold; nothing was written");
    return exit_failure;
  }
  if (!folder) folder = files.folder_of(source).empty() ? std::string(".") : files.folder_of(source);
  const auto checked = tools::check_split_inputs(source, *folder, *size, files.file_size(source));
  if (const auto* refusal = std::get_if<tools::SplitRefusal>(&checked)) {
    if (*refusal == tools::SplitRefusal::incomplete) {
      return usage(err, "--size takes a whole number of kilobytes, at least 1; --out must differ from the file");
    }
    print_line(err, source + ": " + std::string(split_refusal_words(*refusal)));
    return exit_failure;
  }
  ProgressMeter meter(files, err, streams.progress);
  const ElapsedTime time;
  const auto result = tools::split_file(files, source, *folder, std::get<std::int64_t>(checked), meter_callback(meter));
  meter.finish();
  if (const auto* failure = std::get_if<tools::SplitFailure>(&result)) {
    print_line(err, source + ": " + std::string(split_failure_words(*failure)));
    for (const auto& kept : files.take_kept_lines()) print_line(err, kept);
    return exit_failure;
  }
  const auto& done = std::get<tools::SplitDone>(result);
  for (const auto& piece : done.pieces) (void)put_line(out, piece);
  (void)put_line(out, done.script);
  if (!arguments.has("--quiet")) {
    print_line(err, source + ": split" + (arguments.has("--verbose") ? " (" + time.seconds_text() + ")" : ""));
  }
  return exit_success;
}

// quillet link ADDRESS
int link(const CommandArguments& arguments, platform::FileSystem&, std::ostream& out, std::ostream& err,
         const ToolStreams&) {
  if (arguments.operands.size() != 1) return usage(err, "link takes one address");
  const std::string& address = arguments.operands.front();
  const auto form = tools::detect_form(address);
  const auto plain = form ? tools::convert_from(*form, address)[static_cast<std::size_t>(tools::LinkForm::plain)]
                          : std::string();
  if (!tools::is_plain_address(plain)) {
    print_line(err, "the address is incomplete or cannot be converted");
    return exit_failure;
  }
  // Every link made afresh from the plain address, whatever suffix or letter case the input had.
  const auto forms = tools::convert_from(tools::LinkForm::plain, plain);
  for (const auto& line : forms) {
    if (!put_line(out, line)) {
      print_line(err, "the address cannot be shown in the terminal's encoding");
      return exit_failure;
    }
  }
  return exit_success;
}

struct ToolCommand {
  std::string_view name;
  std::span<const OptionRule> rules;
  int (*run)(const CommandArguments&, platform::FileSystem&, std::ostream& out, std::ostream& err,
             const ToolStreams& streams);
};

constexpr OptionRule quiet{"--quiet", 'q'};
constexpr OptionRule verbose{"--verbose", 'v'};
constexpr std::array md5_rules{OptionRule{"--upper"}, OptionRule{"--check", 'c'}, OptionRule{"--strict"}, quiet,
                               verbose};
constexpr std::array split_rules{OptionRule{"--size", '\0', true}, OptionRule{"--out", '\0', true},
                                 OptionRule{"--force", 'f'}, quiet, verbose};
constexpr std::array link_rules{quiet, verbose};

constexpr std::array<ToolCommand, 3> tool_commands{{
    {"md5", md5_rules, md5},
    {"split", split_rules, split},
    {"link", link_rules, link},
}};

const ToolCommand* tool_command(std::string_view name) {
  const auto found =
      std::find_if(tool_commands.begin(), tool_commands.end(), [&](const ToolCommand& c) { return c.name == name; });
  return found == tool_commands.end() ? nullptr : &*found;
}

}  // namespace

bool is_tool_command(std::string_view name) { return tool_command(name) != nullptr; }

int run_tool_command(const std::vector<std::string>& arguments, platform::FileSystem& files, std::ostream& out,
                     std::ostream& err, const ToolStreams& streams) {
  const ToolCommand* command = arguments.empty() ? nullptr : tool_command(arguments.front());
  if (!command) return exit_usage;
  const auto read = read_arguments(std::span(arguments).subspan(1), command->rules, true);
  if (const auto* error = std::get_if<UsageError>(&read)) return usage(err, error->message);
  const auto& given = std::get<CommandArguments>(read);
  if (given.help) {
    print_help(out, command->name);
    return exit_success;
  }
  return command->run(given, files, out, err, streams);
}

}  // namespace quillet::cli
