// A queue of ten thousand small files through the batch file job, encrypted and decrypted back
// byte for byte, with one log line each.
#include "file_page_harness.h"

#include <cstdlib>
#include <filesystem>

namespace quillet::pages {
namespace {

constexpr int file_count = 10'000;

// The folders of this test live in memory where the machine has such a file system: every output
// and every log line is flushed to its device, and forty thousand flushes to a disk would make
// this test a test of the disk.
struct MemoryTemporaryFolder {
  MemoryTemporaryFolder() {
    if (const char* old = std::getenv("TMPDIR")) saved = old;
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
  }
  ~MemoryTemporaryFolder() {
    if (saved) {
      ::setenv("TMPDIR", saved->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  std::optional<std::string> saved;
};

// Short names keep the log lines short: every line inserted copies the whole log before it.
class Heavy : private MemoryTemporaryFolder, public FilePageHarness {};

std::string name_of(int i) { return "f" + std::to_string(i); }
// Sizes from 0 to 99 bytes, so that every way a last chunk can end meets many files.
std::string contents_of(int i) { return std::string(static_cast<std::size_t>(i % 100), static_cast<char>('a' + i % 26)); }

TEST_F(Heavy, TenThousandFiles) {
  std::string dropped;
  for (int i = 0; i < file_count; ++i) {
    write(name_of(i), contents_of(i));
    dropped += path(name_of(i)) + "\r\n";
  }
  page_->add_dropped(dropped);
  ASSERT_EQ(list().row_count(), file_count);
  run();
  const auto encrypted = statuses();
  EXPECT_EQ(std::count(encrypted.begin(), encrypted.end(), "加密成功"), file_count);

  control("移去全部文件").click();
  dropped.clear();
  for (int i = 0; i < file_count; ++i) {
    std::filesystem::remove(folder_.file(name_of(i)));
    dropped += path(name_of(i) + ".nef") + "\r\n";
  }
  page_->add_dropped(dropped);
  run();
  const auto decrypted = statuses();
  EXPECT_EQ(std::count(decrypted.begin(), decrypted.end(), "解密成功"), file_count);
  EXPECT_EQ(box_texts(), std::vector<std::string>(2, "所有操作已经完成，请查看状态一栏的提示。"));

  int wrong = 0;
  for (int i = 0; i < file_count; ++i) wrong += read(name_of(i)) != contents_of(i);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(names().size(), 2u * file_count) << "each file and its .nef file, nothing else";

  const auto lines = file_lines();
  ASSERT_EQ(lines.size(), 2u * file_count);
  for (int i = 0; i < file_count; ++i) {
    ASSERT_EQ(lines[static_cast<std::size_t>(i)], path(name_of(i)) + "|加密成功");
    ASSERT_EQ(lines[static_cast<std::size_t>(file_count + i)], path(name_of(i)) + "|解密成功");
  }
}

}  // namespace
}  // namespace quillet::pages
