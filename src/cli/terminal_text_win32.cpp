/*
 * Converts text between the console's code pages and GBK by way of UTF-16. Arguments come from the
 * wide command line and the environment from the wide call, so no character goes through the ANSI
 * code page before reaching GBK. The standard streams are switched to binary mode.
 */
#include "cli/terminal_text.h"
#include "platform/win32/wide.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>

namespace quillet::cli {
namespace {

using platform::win32::from_utf16;
using platform::win32::to_utf16;
constexpr UINT gbk = platform::win32::gbk_code_page;

// A query that returns 0, as when there is no console, falls back to the ANSI code page.
UINT console_code_page(UINT (*query)()) {
  const UINT code_page = query();
  return code_page != 0 ? code_page : GetACP();
}

// Fails with nullopt if either step fails: text that is invalid in from, or a character that to
// lacks.
std::optional<std::string> convert(UINT from, UINT to, std::string_view text) {
  const auto wide = to_utf16(from, text);
  if (!wide) return std::nullopt;
  return from_utf16(to, *wide);
}

}  // namespace

std::optional<std::string> terminal_to_gbk(std::string_view text) {
  return convert(console_code_page(GetConsoleCP), gbk, text);
}

std::optional<std::string> gbk_to_terminal(std::string_view gbk_text) {
  return convert(gbk, console_code_page(GetConsoleOutputCP), gbk_text);
}

std::variant<std::vector<std::string>, ArgumentNotGbk> gbk_arguments(int, char**) {
  // The narrow arguments went through the system's ANSI code page already, with look-alikes for
  // what it lacks; the wide ones did not.
  int count = 0;
  // LocalFree releases the split command line on every return. Index 0 is the program's name.
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                            &LocalFree);
  if (!wide) return ArgumentNotGbk{0};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    // Strict: GBK has no look-alike for what it lacks, and the lack is noticed.
    auto argument = from_utf16(gbk, wide.get()[i]);
    if (!argument) return ArgumentNotGbk{i};
    arguments.push_back(std::move(*argument));
  }
  return arguments;
}

std::optional<std::string> gbk_environment(std::string_view name) {
  const auto wide_name = to_utf16(CP_UTF8, name);
  if (!wide_name) return std::nullopt;
  // With no buffer, n is the length needed including the terminating null; 0 is taken as not set.
  const DWORD n = GetEnvironmentVariableW(wide_name->c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD written = GetEnvironmentVariableW(wide_name->c_str(), value.data(), n);
  // The second call returns the length without the null: for "abc", n is 4 and written is 3.
  value.resize(written);
  return from_utf16(gbk, value);
}

// Binary mode stops CRLF translation on both streams.
void use_binary_standard_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace quillet::cli
