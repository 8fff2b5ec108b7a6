/*
 * Converts text between the terminal's encoding, read once from the locale, and GBK through
 * platform::convert_encoding. Arguments and environment values go through the same conversion, and
 * the standard streams need no change.
 */
#include "cli/terminal_text.h"

#include "platform/encoding.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace quillet::cli {
namespace {

std::string terminal_encoding() {
  // The locale is set and read only on the first call; later calls return the cached name.
  static const std::string encoding = [] {
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    // The C locale says ASCII; terminals that run in it speak UTF-8 nowadays, which ASCII is part of.
    return codeset.empty() || codeset == "ANSI_X3.4-1968" ? std::string("UTF-8") : codeset;
  }();
  return encoding;
}

}  // namespace

std::optional<std::string> terminal_to_gbk(std::string_view text) {
  return platform::convert_encoding("GBK", terminal_encoding(), text);
}

std::optional<std::string> gbk_to_terminal(std::string_view gbk) {
  return platform::convert_encoding(terminal_encoding(), "GBK", gbk);
}

std::variant<std::vector<std::string>, ArgumentNotGbk> gbk_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    auto argument = terminal_to_gbk(argv[i]);
    // Stops at the first argument that fails: if the third cannot be converted, the result is
    // ArgumentNotGbk{3}.
    if (!argument) return ArgumentNotGbk{i};
    arguments.push_back(std::move(*argument));
  }
  return arguments;
}

std::optional<std::string> gbk_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return terminal_to_gbk(value);
}

// POSIX streams do no newline translation, so nothing is set.
void use_binary_standard_streams() {}

}  // namespace quillet::cli
