// parse_command_line on arbitrary raw command lines: no argument holds a double quote of its own,
// and the arguments, each quoted again, read back the same.
#include "app/command_line.h"
#include "check.h"
#include "text/gbk.h"

using quillet::fuzz::require;

namespace {

// A command line that gives args back: every argument quoted; the last one's quote is left open,
// since only the last can end in a lead byte, which would take a closing quote as its second byte.
std::string quoted(const std::vector<std::string>& args) {
  std::string raw = "program";
  for (std::size_t i = 0; i < args.size(); ++i) {
    raw.append(" \"").append(args[i]);
    if (i + 1 < args.size()) raw += '"';
  }
  return raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw = quillet::fuzz::bytes_of(data, size);
  const auto args = quillet::app::parse_command_line(raw);
  std::size_t total = 0;
  for (const auto& arg : args) {
    require(!quillet::text::contains(arg, "\""), "an argument holds no double quote");
    total += arg.size();
  }
  require(total <= raw.size(), "the arguments are parts of the command line");
  require(quillet::app::parse_command_line(quoted(args)) == args, "quoted arguments read back the same");
  return 0;
}
