#include "help/system_name.h"

#include <array>

namespace quillet::help {
namespace {

constexpr unsigned any = ~0u;

struct Row {
  unsigned major;  // a row with major_or_less matches every major version up to this one
  bool major_or_less;
  unsigned minor;  // any: every minor version
  unsigned from_build;
  std::string_view name;
};

// Tested in this order; the last row that matches wins, so a later, narrower row overrides an
// earlier, wider one (4.0 is Windows 95, not NT).
constexpr std::array<Row, 14> rows{{
    {5, false, 1, 0, "Microsoft Windows XP"},
    {6, false, 0, 0, "Microsoft Windows Vista"},
    {5, false, 2, 0, "Microsoft Windows Server 2003"},
    {5, false, 0, 0, "Microsoft Windows 2000"},
    {4, true, any, 0, "Microsoft Windows NT"},
    {4, false, 0, 0, "Microsoft Windows 95"},
    {4, false, 10, 0, "Microsoft Windows 98"},
    {4, false, 90, 0, "Microsoft Windows Millennium Edition"},
    {6, false, 1, 0, "Microsoft Windows 7"},
    {6, false, 2, 0, "Microsoft Windows 8"},
    {6, false, 3, 0, "Microsoft Windows 8.1"},
    {6, false, 0, 0, "Microsoft Windows Vista"},
    {10, false, 0, 0, "Microsoft Windows 10"},
    {10, false, 0, 22000, "Microsoft Windows 11"},
}};

bool matches(const Row& row, const platform::WindowsVersion& v) {
  const bool major = row.major_or_less ? v.major <= row.major : v.major == row.major;
  return major && (row.minor == any || v.minor == row.minor) && v.build >= row.from_build;
}

}  // namespace

std::string_view system_name(const platform::WindowsVersion& version) {
  if (version.major == 0) return {};  // the version could not be asked
  std::string_view name;
  for (const Row& row : rows) {
    if (matches(row, version)) name = row.name;
  }
  return name;
}

}  // namespace quillet::help
