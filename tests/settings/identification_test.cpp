/*
 * Pins identification_code to precomputed results, and checks locker_value's shape and which parts
 * of the key it reads.
 */
#include "settings/identification.h"

#include "crypto/key_texts.h"

#include <gtest/gtest.h>

namespace quillet::settings {
namespace {

TEST(IdentificationCode, FromFixedMachineFacts) {
  // Computed independently: MD5 of the hex MD5 of serial + "-" + processor id, upper case.
  struct Case {
    const char* serial;
    const char* processor;
    const char* code;
  };
  const Case cases[] = {
      {"", "0F8BFBFF-000906EA-00000000-00000000", "CF427FA5D6AF6316463725B98DD225DC"},
      {"WD-WCC4N1234567", "BFEBFBFF-000306C3-00000000-00000000", "B885795ED92F01DE8BA2DF67253291BF"},
  };
  // Streaming the serial shows which case failed; the first has an empty serial.
  for (const Case& c : cases) EXPECT_EQ(identification_code(c.serial, c.processor), c.code) << c.serial;
}

TEST(LockerValue, DependsOnTheTextAndTheKeysFirstSixteenDigitsOnly) {
  const std::string key = crypto::default_key_texts().locker_key;
  const std::string value = locker_value("进入 p", key);
  // The value is 32 lower-case hex digits.
  ASSERT_EQ(value.size(), 32u);
  EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos) << value;
  EXPECT_EQ(locker_value("进入 p", key), value);
  EXPECT_NE(locker_value("进入 P", key), value);
  EXPECT_NE(locker_value("", key), value);

  std::string tail_changed = key;
  // Toggling between 'A' and 'B' always changes the character; changing index 16 and the last
  // character leaves the value alone, so only the first sixteen matter.
  tail_changed[16] = tail_changed[16] == 'A' ? 'B' : 'A';
  tail_changed.back() = tail_changed.back() == 'A' ? 'B' : 'A';
  EXPECT_EQ(locker_value("进入 p", tail_changed), value);
  std::string head_changed = key;
  // Index 15 is inside the first sixteen, so the value changes.
  head_changed[15] = head_changed[15] == 'A' ? 'B' : 'A';
  EXPECT_NE(locker_value("进入 p", head_changed), value);
}

}  // namespace
}  // namespace quillet::settings
