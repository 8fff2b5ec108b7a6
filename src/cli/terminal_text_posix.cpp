#include "cli/terminal_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

namespace quillet::cli {
namespace {

std::string terminal_encoding() {
  static const std::string encoding = [] {
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    // The C locale says ASCII; terminals that run in it speak UTF-8 nowadays, which ASCII is part of.
    return codeset.empty() || codeset == "ANSI_X3.4-1968" ? std::string("UTF-8") : codeset;
  }();
  return encoding;
}

std::optional<std::string> convert(const std::string& to, const std::string& from, std::string_view input) {
  if (input.empty()) return std::string();
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(input.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  std::size_t done = 0;
  bool ok = true;
  while (in_left > 0) {
    char* out_ptr = out.data() + done;
    std::size_t out_left = out.size() - done;
    const std::size_t rc = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    done = out.size() - out_left;
    if (rc == static_cast<std::size_t>(-1) && errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (rc == static_cast<std::size_t>(-1) || rc > 0) {
      ok = false;  // invalid input, or characters iconv would have replaced
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(done);
  return out;
}

}  // namespace

std::optional<std::string> terminal_to_gbk(std::string_view text) { return convert("GBK", terminal_encoding(), text); }
std::optional<std::string> gbk_to_terminal(std::string_view gbk) { return convert(terminal_encoding(), "GBK", gbk); }

std::optional<std::vector<std::string>> gbk_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    auto argument = terminal_to_gbk(argv[i]);
    if (!argument) return std::nullopt;
    arguments.push_back(std::move(*argument));
  }
  return arguments;
}

std::optional<std::string> gbk_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return terminal_to_gbk(value);
}

void use_binary_standard_streams() {}

}  // namespace quillet::cli
