/*
 * Checks, on real files in a temporary folder read through the Linux file system, the two
 * text-file helpers: is_text_file_name, which judges a path by its last three bytes only, and
 * read_text_file, which returns either the text or a TextFileError.
 */
#include "pages/text/text_files.h"

#include "platform/linux/linux_file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace quillet::pages {
namespace {

// The match is case-sensitive and looks at nothing before the last three bytes: "atxt" passes
// while "a.TXT", "a.htm" and "a.php" fail, a name shorter than three bytes fails, and a dropped
// list of names fails because it ends in "\r\n".
TEST(TextFileName, OnlyTheLastThreeBytesCount) {
  const struct {
    std::string_view path;
    bool text;
  } cases[] = {
      {"a.txt", true},   {"a.html", true},  {"a.htm", false}, {"setup.ini", true}, {"remenber.log", true},
      {"a.TXT", false},  {"a.php", false},  {"atxt", true},   {"xt", false},       {"", false},
      {"a.txt\r\nb.txt\r\n", false},         {"D:\\文档\\说明.txt", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_text_file_name(c.path), c.text) << c.path;
}

TEST(ReadTextFile, TextUpToTheFirstZeroByteOrWhyNot) {
  test_support::TempFolder folder;
  platform::LinuxFileSystem files;
  folder.write("plain.txt", "第一行\r\n  second  \r\n");
  folder.write("zero.txt", std::string("before\0after", 12));
  folder.write("empty.txt", "");
  // A file of exactly max_text_file_size bytes is still read whole; one byte more gives too_large.
  folder.write("limit.txt", std::string(static_cast<std::size_t>(max_text_file_size), 'a'));
  folder.write("over.txt", std::string(static_cast<std::size_t>(max_text_file_size) + 1, 'a'));
  // A folder whose name passes the name test must still come back as unreadable, the same as a
  // missing file.
  std::filesystem::create_directory(folder.file("folder.txt"));

  using Result = std::variant<std::string, TextFileError>;
  EXPECT_EQ(read_text_file(files, folder.path("plain.txt")), Result("第一行\r\n  second  \r\n"));
  EXPECT_EQ(read_text_file(files, folder.path("zero.txt")), Result("before"));
  EXPECT_EQ(read_text_file(files, folder.path("empty.txt")), Result(""));
  EXPECT_EQ(std::get<std::string>(read_text_file(files, folder.path("limit.txt"))).size(),
            static_cast<std::size_t>(max_text_file_size));
  EXPECT_EQ(read_text_file(files, folder.path("over.txt")), Result(TextFileError::too_large));
  EXPECT_EQ(read_text_file(files, folder.path("missing.txt")), Result(TextFileError::unreadable));
  EXPECT_EQ(read_text_file(files, folder.path("folder.txt")), Result(TextFileError::unreadable));
}

}  // namespace
}  // namespace quillet::pages
