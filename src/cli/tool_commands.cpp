#include "cli/tool_commands.h"

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/print_line.h"
#include "cli/replacing_files.h"
#include "cli/terminal_text.h"
#include "text/gbk.h"
#include "tools/file_md5.h"
#include "tools/file_split.h"
#include "tools/link_converter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <variant>

namespace quillet::cli {
namespace {

int usage(std::ostream& err, std::string message) {
  print_line(err, usage_message({std::move(message)}));
  return exit_usage;
}

// One GBK line on out in the terminal's encoding; false when the terminal cannot show it.
bool put_line(std::ostream& out, std::string_view gbk) {
  const auto shown = gbk_to_terminal(gbk);
  if (!shown) return false;
  out << *shown << '\n';
  return true;
}

// quillet md5 [--upper] FILE...
int md5(const CommandArguments& arguments, platform::FileSystem& files, std::ostream& out, std::ostream& err) {
  if (arguments.operands.empty()) return usage(err, "no files given");
  const bool upper = arguments.has("--upper");
  int status = exit_success;
  for (const auto& path : arguments.operands) {
    const auto result = tools::file_md5(files, path);
    if (const auto* failure = std::get_if<tools::Md5Failure>(&result)) {
      print_line(err, path + ": " + std::string(tools::md5_failure_message(*failure)));
      status = exit_failure;
      continue;
    }
    const auto& digest = std::get<std::string>(result);
    // As md5sum writes it: the digest, two blanks, the name.
    (void)put_line(out, (upper ? text::to_upper_ascii(digest) : digest) + "  " + path);
  }
  return status;
}

// quillet split --size KB [--out DIR] [--force] FILE
int split(const CommandArguments& arguments, platform::FileSystem& system, std::ostream& out, std::ostream& err) {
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
  ReplacingFiles files(system, arguments.has("--force"));
  if (!folder) folder = files.folder_of(source).empty() ? std::string(".") : files.folder_of(source);
  const auto checked = tools::check_split_inputs(source, *folder, *size, files.file_size(source));
  if (const auto* refusal = std::get_if<tools::SplitRefusal>(&checked)) {
    if (*refusal == tools::SplitRefusal::incomplete) {
      return usage(err, "--size takes a whole number of kilobytes, at least 1; --out must differ from the file");
    }
    print_line(err, source + ": " + std::string(tools::split_refusal_message(*refusal)));
    return exit_failure;
  }
  const auto result = tools::split_file(files, source, *folder, std::get<std::int64_t>(checked));
  if (const auto* failure = std::get_if<tools::SplitFailure>(&result)) {
    print_line(err, source + ": " + std::string(tools::split_failure_message(*failure)));
    for (const auto& kept : files.take_kept_lines()) print_line(err, kept);
    return exit_failure;
  }
  const auto& done = std::get<tools::SplitDone>(result);
  for (const auto& piece : done.pieces) (void)put_line(out, piece);
  (void)put_line(out, done.script);
  print_line(err, source + ": 分割成功");
  return exit_success;
}

// quillet link ADDRESS
int link(const CommandArguments& arguments, platform::FileSystem&, std::ostream& out, std::ostream& err) {
  if (arguments.operands.size() != 1) return usage(err, "link takes one address");
  const std::string& address = arguments.operands.front();
  const auto form = tools::detect_form(address);
  const auto plain = form ? tools::convert_from(*form, address)[static_cast<std::size_t>(tools::LinkForm::plain)]
                          : std::string();
  if (!tools::is_plain_address(plain)) {
    (void)put_line(out, tools::waiting_text);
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
  int (*run)(const CommandArguments&, platform::FileSystem&, std::ostream& out, std::ostream& err);
};

constexpr std::array md5_rules{OptionRule{"--upper"}};
constexpr std::array split_rules{OptionRule{"--size", true}, OptionRule{"--out", true}, OptionRule{"--force"}};

constexpr std::array<ToolCommand, 3> tool_commands{{
    {"md5", md5_rules, md5},
    {"split", split_rules, split},
    {"link", {}, link},
}};

const ToolCommand* tool_command(std::string_view name) {
  const auto found =
      std::find_if(tool_commands.begin(), tool_commands.end(), [&](const ToolCommand& c) { return c.name == name; });
  return found == tool_commands.end() ? nullptr : &*found;
}

}  // namespace

bool is_tool_command(std::string_view name) { return tool_command(name) != nullptr; }

int run_tool_command(const std::vector<std::string>& arguments, platform::FileSystem& files, std::ostream& out,
                     std::ostream& err) {
  const ToolCommand* command = arguments.empty() ? nullptr : tool_command(arguments.front());
  if (!command) return exit_usage;
  const auto read = read_arguments(std::span(arguments).subspan(1), command->rules, true);
  if (const auto* error = std::get_if<UsageError>(&read)) return usage(err, error->message);
  const auto& given = std::get<CommandArguments>(read);
  if (given.help) {
    print_help(out);
    return exit_success;
  }
  return command->run(given, files, out, err);
}

}  // namespace quillet::cli
