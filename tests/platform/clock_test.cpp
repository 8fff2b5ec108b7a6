/*
 * Checks that date_text turns a LocalTime into year, month and day joined by the GBK signs with no
 * zero padding, and that the Linux clock gives fields within calendar ranges.
 */
#include "platform/clock.h"
#include "platform/linux/linux_clock.h"

#include <gtest/gtest.h>

namespace quillet::platform {
namespace {

TEST(DateText, YearMonthDayWithoutLeadingZeros) {
  struct Case {
    LocalTime time;
    std::string expected;
  };
  const Case cases[] = {
      {{2016, 11, 28, 23, 59, 59}, "2016年11月28日"},
      {{2017, 3, 5, 0, 0, 0}, "2017年3月5日"},
      {{2000, 1, 10, 12, 0, 0}, "2000年1月10日"},
  };
  // Only the date reaches the text: 23:59:59 and midnight give the same form.
  for (const auto& c : cases) EXPECT_EQ(date_text(c.time), c.expected);
  // The signs are GBK: 年 C4EA, 月 D4C2, 日 C8D5.
  EXPECT_EQ(date_text({2017, 3, 5, 0, 0, 0}), "2017\xC4\xEA" "3\xD4\xC2" "5\xC8\xD5");
}

TEST(LinuxClock, GivesAPlausibleLocalTime) {
  const LocalTime t = LinuxClock().now();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  // A second of 60 is accepted, since local time can show a leap second.
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 60);
}

}  // namespace
}  // namespace quillet::platform
