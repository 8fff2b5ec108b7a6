// The clean script under injected file system faults: written whole and started, with its lock
// held, or neither written nor started, and nothing left behind.
#include "settings/maintenance.h"
#include "support/fake_services.h"
#include "support/fault_matrix.h"

#include <gtest/gtest.h>

namespace quillet::settings {
namespace {

TEST(WriteFaults, TheCleanScriptIsWholeAndStartedOrAbsent) {
  test_support::FakeServices fake;
  test_support::FaultyFiles files(fake.files);
  std::unique_ptr<platform::File> lock;
  const auto size = test_support::run_fault_matrix(
      files, {.root = fake.root,
              .log = "program/remenber.log",
              .prepare =
                  [&] {
                    lock.reset();
                    std::filesystem::remove(fake.folder.file("program/clean.bat"));
                    std::filesystem::remove(fake.folder.file("program/clean.lock"));
                    fake.folder.write("program/remenber.log", "4|2016年11月28日|创建日志文件|已成功\r\n");
                    fake.shell.scripts.clear();
                  },
              .run =
                  [&] {
                    lock = start_clean_script(files, fake.folders, fake.shell);
                    return !fake.shell.scripts.empty();
                  },
              .check = [&](bool ok) {
                // Started only when written whole, and only while its lock is held; never a word.
                EXPECT_EQ(fake.shell.scripts.size(), ok ? 1u : 0u);
                EXPECT_EQ(lock != nullptr, ok);
                EXPECT_TRUE(fake.boxes.texts().empty());
              }});
  lock.reset();
  EXPECT_GT(size.failed, 0);
  RecordProperty("runs", size.runs);
}

}  // namespace
}  // namespace quillet::settings
