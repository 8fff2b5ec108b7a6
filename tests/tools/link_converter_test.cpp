#include "tools/link_converter.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::tools {
namespace {

struct Forms {
  std::string plain, thunder, flashget, qq;
};

// Standard Base64 of "AA" + address + "ZZ", "[FLASHGET]" + address + "[FLASHGET]" and the address.
const Forms known[] = {
    {"http://example.com/file.zip", "thunder://QUFodHRwOi8vZXhhbXBsZS5jb20vZmlsZS56aXBaWg==",
     "flashget://W0ZMQVNIR0VUXWh0dHA6Ly9leGFtcGxlLmNvbS9maWxlLnppcFtGTEFTSEdFVF0=",
     "qqdl://aHR0cDovL2V4YW1wbGUuY29tL2ZpbGUuemlw"},
    {"ftp://host/a b.iso", "thunder://QUFmdHA6Ly9ob3N0L2EgYi5pc29aWg==",
     "flashget://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0=", "qqdl://ZnRwOi8vaG9zdC9hIGIuaXNv"},
    {"ed2k://|file|x.avi|123|ABC|/", "thunder://QUFlZDJrOi8vfGZpbGV8eC5hdml8MTIzfEFCQ3wvWlo=",
     "flashget://W0ZMQVNIR0VUXWVkMms6Ly98ZmlsZXx4LmF2aXwxMjN8QUJDfC9bRkxBU0hHRVRd",
     "qqdl://ZWQyazovL3xmaWxlfHguYXZpfDEyM3xBQkN8Lw=="},
    // A scheme in capitals is plain, and is encoded with its capitals kept.
    {"HTTP://Example.com/X.zip", "thunder://QUFIVFRQOi8vRXhhbXBsZS5jb20vWC56aXBaWg==",
     "flashget://W0ZMQVNIR0VUXUhUVFA6Ly9FeGFtcGxlLmNvbS9YLnppcFtGTEFTSEdFVF0=",
     "qqdl://SFRUUDovL0V4YW1wbGUuY29tL1guemlw"},
};

TEST(LinkConverter, EachFormBothWays) {
  for (const auto& f : known) {
    EXPECT_EQ(thunder_convert(f.plain), f.thunder);
    EXPECT_EQ(flashget_convert(f.plain), f.flashget);
    EXPECT_EQ(qq_convert(f.plain), f.qq);
    EXPECT_EQ(thunder_convert(f.thunder), f.plain);
    EXPECT_EQ(flashget_convert(f.flashget), f.plain);
    EXPECT_EQ(qq_convert(f.qq), f.plain);
    // Entered in any box, an address shows in all four forms.
    const std::array<std::string, 4> all{f.plain, f.thunder, f.flashget, f.qq};
    for (const LinkForm form : {LinkForm::plain, LinkForm::thunder, LinkForm::flashget, LinkForm::qq}) {
      EXPECT_EQ(convert_from(form, all[static_cast<std::size_t>(form)]), all);
      EXPECT_EQ(detect_form(all[static_cast<std::size_t>(form)]), form);
    }
  }
  // GBK text is encoded byte for byte.
  EXPECT_EQ(thunder_convert("http://下载.com/文件.rar"), "thunder://QUFodHRwOi8vz8LU2C5jb20vzsS8/i5yYXJaWg==");
  EXPECT_EQ(thunder_convert("thunder://QUFodHRwOi8vz8LU2C5jb20vzsS8/i5yYXJaWg=="), "http://下载.com/文件.rar");
}

TEST(LinkConverter, LinkParticulars) {
  struct Case {
    std::string (*convert)(std::string_view);
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      // Prefixes in capitals.
      {thunder_convert, "THUNDER://QUFodHRwOi8vZXhhbXBsZS5jb20vZmlsZS56aXBaWg==", "http://example.com/file.zip"},
      {flashget_convert, "FlashGet://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0=", "ftp://host/a b.iso"},
      {qq_convert, "QQDL://ZnRwOi8vaG9zdC9hIGIuaXNv", "ftp://host/a b.iso"},
      // FlashGet links may carry "&" and more.
      {flashget_convert, "flashget://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0=&abc=1", "ftp://host/a b.iso"},
      {flashget_convert, "flashget://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0=&", "ftp://host/a b.iso"},
      // Secure addresses and anything else are not convertible.
      {thunder_convert, "https://example.com/a", waiting_text},
      {flashget_convert, "https://example.com/a", waiting_text},
      {qq_convert, "www.example.com", waiting_text},
      {thunder_convert, "http:/", waiting_text},
      {thunder_convert, waiting_text, waiting_text},
      // A Thunder text of 4 characters or fewer gives an empty address ("AAZZ", "AZ").
      {thunder_convert, "thunder://QUFaWg==", ""},
      {thunder_convert, "thunder://QVo=", ""},
      {thunder_convert, "thunder://", ""},
      {flashget_convert, "flashget://", ""},
      // The two marks are cut, not compared.
      {thunder_convert, "thunder://eHlodHRwOi8vYS9ienc=", "http://a/b"},  // "xyhttp://a/bzw"
      // Base64 broken over lines and with blanks; an unpadded part.
      {qq_convert, "qqdl://ZnRwOi8v\r\naG9zdC9h IGIu\xA1\xA1" "aXNv", "ftp://host/a b.iso"},
      {thunder_convert, "thunder://QUFodHRwOi8vZXhhbXBsZS5jb20vZmlsZS56aXBaWg", "http://example.com/file.zip"},
      {qq_convert, "qqdl://ZWQyazovL3xmaWxlfHguYXZpfDEyM3xBQkN8Lw", "ed2k://|file|x.avi|123|ABC|/"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.convert(c.input), c.expected) << c.input;
}

TEST(LinkConverter, TheWaitingTextFillsTheOtherBoxesWhenNothingConverts) {
  const std::string waiting(waiting_text);
  EXPECT_EQ(convert_from(LinkForm::plain, "https://example.com/a"),
            (std::array<std::string, 4>{"https://example.com/a", waiting, waiting, waiting}));
  // A plain address typed into the Thunder box: its link goes to the plain box, which the other
  // two converters then cannot use.
  EXPECT_EQ(convert_from(LinkForm::thunder, known[0].plain),
            (std::array<std::string, 4>{known[0].thunder, known[0].plain, waiting, waiting}));
  EXPECT_EQ(detect_form("https://example.com/a"), std::nullopt);
}

TEST(LinkBase64Decode, StandardForWellFormedTextAndBoundedForTheRest) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  const Case well_formed[] = {
      {"", ""}, {"QUJD", "ABC"}, {"QUI=", "AB"}, {"QQ==", "A"}, {"QUI", "AB"}, {"QQ", "A"}, {"QU JD\r\nRA==", "ABCD"},
  };
  for (const auto& c : well_formed) EXPECT_EQ(link_base64_decode(c.text), c.bytes) << c.text;
  // A stray character ends its own group early; the groups after it decode as usual, and nothing
  // from an earlier group is lost.
  const Case malformed[] = {
      {"Q!JDRA==", std::string_view("D", 1)},  // "Q!JD" makes no whole byte
      {"QUJD!UJD", "ABC"},
      {"QUJD====", "ABC"},
      {"QUJDQU*D", "ABCA"},
      {"QUJD\nRA==", "ABC"},  // a lone LF is not a line break here: "\nRA=" stops at once; "=" makes nothing
      {"QUJD\xD6\xD0QUJD", "ABC$"},  // a double-byte character takes two places, so "JD" ends alone
  };
  for (const auto& c : malformed) EXPECT_EQ(link_base64_decode(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace quillet::tools
