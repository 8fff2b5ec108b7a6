/*
 * Checks the helpers that turn a "caption|pattern" filter into the system's zero-separated form
 * and split a dialog's selection into full paths. A "|" or backslash that is the second byte of a
 * double-byte character is taken as part of that character. Last, the fake dialogs are checked:
 * they answer from a script and record every request.
 */
#include "support/fake_file_dialogs.h"
#include "ui/file_dialogs.h"

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

using namespace std::string_literals;

// "\xB0\x7C" is a double-byte character whose second byte is "|"; "\x95\x5C" one whose second
// byte is a backslash.
TEST(SystemFilter, PairsBecomeZeroSeparatedWithADoubleZeroAtTheEnd) {
  struct Case {
    std::string filter, expected;
  };
  // A caption left without a pattern, such as "孤单", is dropped, and text with no pair at all gives
  // an empty string instead of a lone terminator.
  const Case cases[] = {
      {"所有文件(*.*)|*.*", "所有文件(*.*)\0*.*\0\0"s},
      {"文本文档(*.txt;*.ini;*.html;*.htm;*.php)|*.txt;*.ini;*.html;*.htm;*.php",
       "文本文档(*.txt;*.ini;*.html;*.htm;*.php)\0*.txt;*.ini;*.html;*.htm;*.php\0\0"s},
      {"文本文件|*.txt|所有文件|*.*", "文本文件\0*.txt\0所有文件\0*.*\0\0"s},
      {"a\xB0\x7C|*.a", "a\xB0\x7C\0*.a\0\0"s},
      {"文本文件|*.txt|孤单", "文本文件\0*.txt\0\0"s},
      {"文本文件", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::system_filter(c.filter), c.expected) << c.filter;
}

TEST(SelectedPaths, OnePathOrAFolderWithNames) {
  struct Case {
    std::string selection;
    std::vector<std::string> expected;
  };
  // A single path comes back unchanged; a folder followed by names is joined with a backslash,
  // except when the folder already ends in one. "\x95\x5C" ends in the byte 0x5C, but that byte
  // belongs to a character, so a backslash is still added.
  const Case cases[] = {
      {"C:\\文档\\计划.doc", {"C:\\文档\\计划.doc"}},
      {"C:\\文档\0a.txt\0b.txt"s, {"C:\\文档\\a.txt", "C:\\文档\\b.txt"}},
      {"C:\\\0a.txt\0b.txt"s, {"C:\\a.txt", "C:\\b.txt"}},
      {"C:\\\x95\x5C\0a.txt\0b.txt"s, {"C:\\\x95\x5C\\a.txt", "C:\\\x95\x5C\\b.txt"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(selected_paths(c.selection), c.expected) << c.selection;
}

TEST(FakeFileDialogs, RecordsEachRequestAndAnswersFromTheScript) {
  FakeFileDialogs dialogs;
  dialogs.choose_next("D:\\a.txt");
  dialogs.cancel_next();
  dialogs.choose_next(std::vector<std::string>{"D:\\1", "D:\\2"});

  EXPECT_EQ(dialogs.save_file("文本文件|*.txt", "*.txt"), "D:\\a.txt");
  EXPECT_EQ(dialogs.open_file("所有文件(*.*)|*.*"), std::nullopt);
  EXPECT_EQ(dialogs.open_files("所有文件(*.*)|*.*"), (std::vector<std::string>{"D:\\1", "D:\\2"}));
  // Once the script is used up, each further dialog is cancelled, and open_files then gives an
  // empty list.
  EXPECT_TRUE(dialogs.open_files("").empty()) << "an unscripted dialog is cancelled";

  const auto asked = dialogs.asked();
  // The cancelled and the unscripted requests are recorded as well, so four requests are seen.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].kind, ui::DialogKind::save);
  EXPECT_EQ(asked[0].filter, "文本文件|*.txt");
  EXPECT_EQ(asked[0].initial_name, "*.txt");
  EXPECT_EQ(asked[1].kind, ui::DialogKind::open_one);
  EXPECT_EQ(asked[2].kind, ui::DialogKind::open_many);
}

}  // namespace
}  // namespace quillet::ui
