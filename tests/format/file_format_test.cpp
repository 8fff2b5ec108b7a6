#include "format/decimal.h"
#include "format/file_format.h"

#include <gtest/gtest.h>

namespace quillet::format {
namespace {

// The numbers are the format's own, written out: a chunk holds 20 MiB of the plain file.
TEST(FileFormat, ChunkCountsUpToTheTwoDigitLimit) {
  const std::pair<std::int64_t, std::optional<int>> cases[] = {
      {0, 0},
      {1, 1},
      {20'971'520, 1},
      {20'971'521, 2},
      {41'943'040, 2},
      {2'076'180'480, 99},  // 99 full chunks
      {2'076'180'481, std::nullopt},
      {std::int64_t{5} << 30, std::nullopt},  // beyond 4 GiB too
  };
  for (const auto& [length, count] : cases) EXPECT_EQ(chunk_count_for(length), count) << length;
}

TEST(FileFormat, TrailerIsTheVerifierAndTwoDigits) {
  const std::string verifier(32, 'a');
  EXPECT_EQ(make_trailer(verifier, 0), verifier + "00");
  EXPECT_EQ(make_trailer(verifier, 7), verifier + "07");
  EXPECT_EQ(make_trailer(verifier, 99), verifier + "99");
  EXPECT_EQ(parse_trailer(verifier + "42")->count, 42);
  EXPECT_EQ(parse_trailer(verifier + "42")->verifier, verifier);
  EXPECT_EQ(parse_trailer("0123456789abcdefABCDEF0123456789" "07")->count, 7);
  // Anything else is no trailer: not two decimal digits, not 32 hexadecimal ones, not 34 bytes.
  for (const std::string& bytes : {verifier + "7x", verifier + "x7", verifier + " 7", verifier + "4",
                                  verifier + "042", std::string(31, 'a') + "g" + "42", std::string(34, '\xFF')}) {
    EXPECT_EQ(parse_trailer(bytes), std::nullopt) << bytes;
  }
}

TEST(LeadingDecimal, ReadsTheDigitsAtTheStart) {
  EXPECT_EQ(leading_decimal("128"), 128);
  EXPECT_EQ(leading_decimal("192abc"), 192);
  EXPECT_EQ(leading_decimal(""), 0);
  EXPECT_EQ(leading_decimal("AES"), 0);
  EXPECT_EQ(leading_decimal(" 12"), 0);
  EXPECT_GE(leading_decimal("99999999999999999999"), 1'000'000);  // no overflow
}

}  // namespace
}  // namespace quillet::format
