/*
 * Checks the user guide text as data. It must convert from GBK, hold no zero byte, end every line
 * with CR LF, and follow a fixed layout. That layout is an introduction naming the program, the
 * platform and the web page; a block of four notes; at least five features; then version blocks,
 * each under a heading matching "<version>更新：" with at least one numbered line.
 */
#include "help/user_guide.h"

#include "help/addresses.h"
#include "platform/encoding.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <regex>

namespace quillet::help {
namespace {

std::vector<std::string> lines_of(std::string_view text) { return text::split(text, "\r\n"); }

TEST(UserGuide, IsGbkTextWithCrLfLineEnds) {
  const std::string_view guide = user_guide_text();
  ASSERT_FALSE(guide.empty());
  EXPECT_TRUE(platform::gbk_to_utf8(guide).has_value()) << "every character is GBK";
  EXPECT_EQ(guide.find('\0'), std::string_view::npos);
  EXPECT_TRUE(guide.ends_with("\r\n"));
  for (std::size_t i = 0; i < guide.size(); ++i) {
    // A bare LF is a '\n' with no '\r' before it, and a bare CR is a '\r' with no '\n' after it.
    // Position 0 and the last byte are handled by the bounds checks.
    const bool bare_lf = guide[i] == '\n' && (i == 0 || guide[i - 1] != '\r');
    const bool bare_cr = guide[i] == '\r' && (i + 1 == guide.size() || guide[i + 1] != '\n');
    EXPECT_FALSE(bare_lf || bare_cr) << "a bare line end at " << i;
  }
}

TEST(UserGuide, IntroductionNotesFeaturesAndVersionHistoryInThatOrder) {
  const std::string_view guide = user_guide_text();
  const std::vector<std::string> lines = lines_of(guide);
  const auto at = [&](std::string_view line) {
    // A heading that is absent gives lines.size(), so the ASSERT_LT chain below stops the test
    // before any indexing.
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  const auto notes = at("注意：");
  const auto features = at("以下是主要功能：");
  const auto history = at("3.5.11.28更新：");
  ASSERT_LT(notes, features);
  ASSERT_LT(features, history);
  ASSERT_LT(history, static_cast<long>(lines.size()));

  // The introduction names the program, the platform and the maker's web page.
  const std::string_view introduction = guide.substr(0, text::find(guide, "注意："));
  EXPECT_TRUE(text::contains(introduction, "Quillet"));
  EXPECT_TRUE(text::contains(introduction, "Windows"));
  EXPECT_TRUE(text::contains(introduction, maker_web_page));

  // Four numbered notes, then numbered features, each block ending with an empty line.
  const auto numbered_block = [&](long heading) {
    long n = 0;
    // Counts consecutive non-empty lines after the heading, each of which must start with its
    // number. For notes, lines "1. ", "2. ", "3. ", "4. " and then an empty line give 4.
    for (auto i = static_cast<std::size_t>(heading) + 1; i < lines.size() && !lines[i].empty(); ++i) {
      EXPECT_TRUE(lines[i].starts_with(std::to_string(n + 1) + ". ")) << i;
      ++n;
    }
    return n;
  };
  EXPECT_EQ(numbered_block(notes), 4);
  EXPECT_GE(numbered_block(features), 5);

  // The version history: every block after the features is headed "<version>更新：".
  const std::regex heading("[0-9]+(\\.[0-9]+)*更新：");
  int blocks = 0;
  for (auto i = static_cast<std::size_t>(history); i < lines.size(); ++i) {
    // A block starts at the history heading or at any line after an empty one; runs of empty lines
    // are skipped by the continue.
    if (i == static_cast<std::size_t>(history) || lines[i - 1].empty()) {
      if (lines[i].empty()) continue;
      EXPECT_TRUE(std::regex_match(lines[i], heading)) << i;
      EXPECT_GE(numbered_block(static_cast<long>(i)), 1) << i;
      ++blocks;
    }
  }
  EXPECT_GE(blocks, 1);
}

}  // namespace
}  // namespace quillet::help
