#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quillet::app {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsAsTheProcessReceivesIt) {
  struct Case {
    std::string raw;
    Args expected;
  };
  const Case cases[] = {
      {"ravel.exe", {}},
      {"\"C:\\Program Files\\ravel.exe\"", {}},
      {"\"C:\\Program Files\\ravel.exe\" \"D:\\my docs\\a.nef\" D:\\b.txt", {"D:\\my docs\\a.nef", "D:\\b.txt"}},
      {"ravel.exe \"\"", {""}},
      {"ravel.exe a\tb\x01" "c", {"a", "b", "c"}},
      // An unquoted argument ends at a quote; an unterminated quote runs to the end.
      {"ravel.exe ab\"c d\"e", {"ab", "c d", "e"}},
      {"ravel.exe \"open end", {"open end"}},
      // No escape character: a backslash before a quote is an ordinary character.
      {"ravel.exe a\\\"b c\"", {"a\\", "b c"}},
      {"ravel.exe    ", {}},
      // The trail byte of "\x81\x20"-like pairs never ends an argument; "\xB0\x7C" keeps its "|".
      {"ravel.exe D:\\\xBC\xD3\xC3\xDC\\\x95\x5C.nef", {"D:\\\xBC\xD3\xC3\xDC\\\x95\x5C.nef"}},
      {"ravel.exe \x81\x20x y", {"\x81\x20x", "y"}},
      {"\"C:\\a b\\ravel.exe\"x y", {"x", "y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_command_line(c.raw), c.expected) << c.raw;
}

}  // namespace
}  // namespace quillet::app
