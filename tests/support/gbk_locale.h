// A GBK locale for a program a test runs, made with localedef into a folder of the test's own:
// a terminal that speaks GBK, as a Windows console with code page 936 does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace quillet::test_support {

// The environment assignments that select the locale made in folder (LOCPATH="folder"
// LC_ALL=zh_CN.GBK, for a shell); nullopt when this system cannot make it (no localedef, or no
// GBK character map).
inline std::optional<std::string> gbk_locale(const std::filesystem::path& folder) {
  const std::filesystem::path locale = folder / "zh_CN.GBK";
  const std::string command = "localedef -f GBK -i zh_CN '" + locale.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(locale / "LC_CTYPE")) return std::nullopt;
  return "LOCPATH=\"" + folder.string() + "\" LC_ALL=zh_CN.GBK";
}

}  // namespace quillet::test_support
