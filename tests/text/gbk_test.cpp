#include "text/gbk.h"

#include <gtest/gtest.h>

namespace quillet::text {
namespace {

// "\x95\x5C" is a double-byte character whose trail byte is a backslash; "\xB0\x7C" one whose
// trail byte is "|". Neither trail byte may be matched, split at or case-changed.
constexpr std::string_view trail_backslash = "\x95\x5C";
constexpr std::string_view trail_bar = "\xB0\x7C";

TEST(GbkFind, NeverMatchesATrailByte) {
  const std::string text = std::string(trail_bar) + "a|b";
  EXPECT_EQ(find(text, "|"), 3u);
  EXPECT_EQ(find_last(text, "|"), 3u);
  EXPECT_EQ(find(trail_backslash, "\\"), std::string_view::npos);
  EXPECT_EQ(find_last(std::string(trail_backslash) + "\\x", "\\"), 2u);
  EXPECT_EQ(find("abcabc", "bc", 2), 4u);
  EXPECT_EQ(find("abc", ""), 0u);
  EXPECT_EQ(find("", "a"), std::string_view::npos);
  // A lone lead byte at the end is one character.
  EXPECT_EQ(find("a\xB0", "\xB0"), 1u);
}

TEST(GbkSplit, KeepsDoubleByteCharactersWhole) {
  const std::string text = "a\r\n" + std::string(trail_bar) + "\r\n\r\n";
  EXPECT_EQ(split(text, "\r\n"), (std::vector<std::string>{"a", std::string(trail_bar), "", ""}));
  EXPECT_EQ(split(std::string(trail_bar) + "x", "|"), (std::vector<std::string>{std::string(trail_bar) + "x"}));
  EXPECT_EQ(split("", ","), (std::vector<std::string>{""}));
}

TEST(GbkTrim, RemovesAsciiAndFullWidthSpacesOnly) {
  struct Case {
    std::string in, both, left, right;
  };
  const std::string fw(full_width_space);
  const Case cases[] = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {fw + " x" + fw, "x", "x" + fw, fw + " x"},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
      {"   ", "", "", ""},
      // The trail byte A1 of "\xB0\xA1" followed by a lead A1 is not a full-width space.
      {"\xB0\xA1\xA1\xA1", "\xB0\xA1", "\xB0\xA1\xA1\xA1", "\xB0\xA1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim(c.in), c.both) << c.in;
    EXPECT_EQ(trim_left(c.in), c.left) << c.in;
    EXPECT_EQ(trim_right(c.in), c.right) << c.in;
  }
}

TEST(GbkCase, ChangesAsciiOnly) {
  // "\xA3\xC1" is a full-width letter; "\x81\x61" a character whose trail byte is "a".
  EXPECT_EQ(to_upper_ascii("abc\xA3\xC1\x81\x61z"), "ABC\xA3\xC1\x81\x61Z");
  EXPECT_EQ(to_lower_ascii("ABC\x81\x41Z"), "abc\x81\x41z");
}

TEST(GbkClip, NeverCutsACharacterInHalf) {
  EXPECT_EQ(clip("ab\xB0\xA1", 3), "ab");
  EXPECT_EQ(clip("ab\xB0\xA1", 4), "ab\xB0\xA1");
  EXPECT_EQ(clip("abc", 10), "abc");
}

TEST(GbkReplace, SkipsTrailBytes) {
  EXPECT_EQ(replace_all(std::string(trail_backslash) + "\\", "\\", "/"), std::string(trail_backslash) + "/");
}

}  // namespace
}  // namespace quillet::text
