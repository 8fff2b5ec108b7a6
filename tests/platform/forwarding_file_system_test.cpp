// Every file-system decorator passes on what it does not change: a read-only file stays read-only
// seen through it, so an output never tries to replace it.
#include "platform/forwarding_file_system.h"
#include "platform/linux/linux_file_system.h"
#include "support/faulty_files.h"
#include "support/quota_file_system.h"
#include "support/recycle_bin_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace quillet::platform {
namespace {

TEST(ForwardingFileSystem, EveryDecoratorSeesAReadOnlyFile) {
  test_support::TempFolder folder("quillet-decorators");
  LinuxFileSystem real;
  const std::string locked = folder.path("locked.txt");
  const std::string open = folder.path("open.txt");
  ASSERT_TRUE(write_whole_file(real, locked, "x"));
  ASSERT_TRUE(write_whole_file(real, open, "x"));
  // Keeping only owner read makes the file read-only; the assert after it checks that the real
  // file system reports it so before any decorator is asked.
  std::filesystem::permissions(folder.file("locked.txt"), std::filesystem::perms::owner_read);
  ASSERT_TRUE(real.is_read_only(locked));

  // Each entry builds a fresh decorator around the same real file system and carries a name, so a
  // failed expectation says which decorator broke; the quota one gets a limit of 100 and the
  // recycle bin one a bin folder inside the temporary folder.
  const std::pair<const char*, std::function<std::unique_ptr<FileSystem>()>> decorators[] = {
      {"forwarding", [&] { return std::make_unique<ForwardingFileSystem>(real); }},
      {"faulty", [&] { return std::make_unique<test_support::FaultyFiles>(real); }},
      {"quota", [&] { return std::make_unique<test_support::QuotaFileSystem>(real, 100); }},
      {"recycle bin", [&] { return std::make_unique<test_support::RecycleBinFiles>(real, folder.path("bin")); }},
  };
  for (const auto& [name, make] : decorators) {
    const auto decorated = make();
    // Both a locked and a writable file are asked, so a decorator that gives the same answer for
    // every path fails one of the two.
    EXPECT_TRUE(decorated->is_read_only(locked)) << name;
    EXPECT_FALSE(decorated->is_read_only(open)) << name;
  }
}

}  // namespace
}  // namespace quillet::platform
