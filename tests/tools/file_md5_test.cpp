/*
 * Checks file_md5 on files in a fresh temporary folder, read through the Linux file system. For
 * sizes around md5_piece_size the digest must equal a well-known value or crypto::md5_hex of the
 * same bytes, and progress must be reported once per piece read. A file that cannot be opened,
 * shrinks while it is read or fails part-way must give an Md5Failure rather than a digest.
 * digest_of joins a name to the folder; the read-error case goes through FaultyFiles instead.
 */
#include "tools/file_md5.h"

#include "crypto/digest.h"
#include "support/faulty_files.h"
#include "platform/linux/linux_file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillet::tools {
namespace {

// The bytes are fixed for each n; the i / 997 term shifts the values every 997 bytes, so the
// content does not simply repeat every 256 bytes.
std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + i / 997) % 256);
  return bytes;
}

class FileMd5 : public ::testing::Test {
protected:
  std::variant<std::string, Md5Failure> digest_of(const std::string& name, const Md5Progress& progress = {}) {
    return file_md5(files_, folder_.path(name), progress);
  }

  test_support::TempFolder folder_{"quillet-md5"};
  platform::LinuxFileSystem files_;
};

TEST_F(FileMd5, GivesTheStandardDigestAroundThePieceSize) {
  struct Case {
    std::size_t size;
    const char* expected;  // nullptr: the digest of the same bytes in one call
  };
  // The empty file must give the well-known empty digest; the other sizes sit just below, at and
  // just above one piece and past two, where piece boundaries are crossed.
  const Case cases[] = {
      {0, "d41d8cd98f00b204e9800998ecf8427e"},
      {1, nullptr},
      {md5_piece_size - 1, nullptr},
      {md5_piece_size, nullptr},
      {md5_piece_size + 1, nullptr},
      {2 * md5_piece_size + 500, nullptr},
  };
  for (const auto& c : cases) {
    const std::string bytes = pattern(c.size);
    folder_.write("f.bin", bytes);
    std::vector<std::int64_t> seen;
    const auto result = digest_of("f.bin", [&](std::int64_t done, std::int64_t total) {
      EXPECT_EQ(total, static_cast<std::int64_t>(c.size));
      seen.push_back(done);
    });
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.size;
    EXPECT_EQ(std::get<std::string>(result), c.expected ? c.expected : crypto::md5_hex(bytes)) << c.size;
    // One report per piece read, the last at the whole size.
    EXPECT_EQ(seen.size(), (c.size + md5_piece_size - 1) / md5_piece_size) << c.size;
    // For example 2 * md5_piece_size + 500 bytes expect three reports, the last equal to the whole
    // size; an empty file gives none, hence the guard before back().
    if (!seen.empty()) {
      EXPECT_EQ(seen.back(), static_cast<std::int64_t>(c.size));
    }
  }
  folder_.write("abc", "abc");
  EXPECT_EQ(std::get<std::string>(digest_of("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(FileMd5, NamesWhatCannotBeOpenedInsteadOfGivingTheEmptyDigest) {
  EXPECT_EQ(std::get<Md5Failure>(digest_of("missing")), Md5Failure::cannot_open);
  std::filesystem::create_directory(folder_.file("folder"));
  EXPECT_EQ(std::get<Md5Failure>(digest_of("folder")), Md5Failure::cannot_open);
  // A digest left in the box by an earlier job, or several dropped paths, name no file.
  EXPECT_EQ(std::get<Md5Failure>(file_md5(files_, "d41d8cd98f00b204e9800998ecf8427e")), Md5Failure::cannot_open);
  // Two paths joined by CRLF form one string that names no file, so opening it fails.
  EXPECT_EQ(std::get<Md5Failure>(file_md5(files_, folder_.path("a") + "\r\n" + folder_.path("b") + "\r\n")),
            Md5Failure::cannot_open);
}

TEST_F(FileMd5, AFileThatShrinksWhileItIsReadGivesNoDigest) {
  folder_.write("shrinks", pattern(3 * md5_piece_size));
  const auto result = digest_of("shrinks", [&](std::int64_t done, std::int64_t) {
    // Once the first piece is reported the file is cut to 10 bytes, so the reads that follow fall
    // short of the total reported at the start.
    if (done == static_cast<std::int64_t>(md5_piece_size)) std::filesystem::resize_file(folder_.file("shrinks"), 10);
  });
  EXPECT_EQ(std::get<Md5Failure>(result), Md5Failure::changed_while_read);
}

TEST_F(FileMd5, AReadErrorPartWayGivesNoDigest) {
  folder_.write("f.bin", pattern(2 * md5_piece_size));
  test_support::FaultyFiles failing(files_);
  failing.fail(test_support::FileOperation::read, 2, true);
  EXPECT_EQ(std::get<Md5Failure>(file_md5(failing, folder_.path("f.bin"))), Md5Failure::read_failed);
}

}  // namespace
}  // namespace quillet::tools
