/*
 * Runs system_name over a table of Windows versions: every known row, the boundary between 10 and
 * 11 by build number, and versions that must give an empty name, including the all-zero version.
 */
#include "help/system_name.h"

#include <gtest/gtest.h>

namespace quillet::help {
namespace {

TEST(SystemName, EveryRowOfTheTable) {
  struct Case {
    platform::WindowsVersion version;
    std::string_view name;
  };
  // Both 4.0 and 4.5 give NT, and 4.10 and 4.90 give their own names. Builds 21999 and 22000 sit
  // on either side of the 10/11 boundary.
  const Case cases[] = {
      {{3, 51, 1057}, "Microsoft Windows NT"},
      {{4, 0, 1381}, "Microsoft Windows 95"},  // the narrower row comes later and wins
      {{4, 10, 2222}, "Microsoft Windows 98"},
      {{4, 90, 3000}, "Microsoft Windows Millennium Edition"},
      {{4, 5, 0}, "Microsoft Windows NT"},
      {{5, 0, 2195}, "Microsoft Windows 2000"},
      {{5, 1, 2600}, "Microsoft Windows XP"},
      {{5, 2, 3790}, "Microsoft Windows Server 2003"},
      {{6, 0, 6002}, "Microsoft Windows Vista"},
      {{6, 1, 7601}, "Microsoft Windows 7"},
      {{6, 2, 9200}, "Microsoft Windows 8"},
      {{6, 3, 9600}, "Microsoft Windows 8.1"},
      {{10, 0, 19045}, "Microsoft Windows 10"},
      {{10, 0, 21999}, "Microsoft Windows 10"},
      {{10, 0, 22000}, "Microsoft Windows 11"},
      {{10, 0, 26100}, "Microsoft Windows 11"},
      // Versions the table does not know, and a version that could not be asked.
      {{5, 3, 0}, ""},
      {{6, 4, 9841}, ""},
      {{10, 1, 0}, ""},
      {{11, 0, 30000}, ""},
      {{0, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    // On failure the message shows the version as major.minor.build.
    EXPECT_EQ(system_name(c.version), c.name) << c.version.major << "." << c.version.minor << "." << c.version.build;
  }
}

}  // namespace
}  // namespace quillet::help
