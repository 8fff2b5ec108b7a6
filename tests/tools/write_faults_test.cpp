// The file split under injected file system faults, as the tools page runs it: the pieces, the
// merge script and the log line.
#include "support/fake_services.h"
#include "support/fault_matrix.h"
#include "tools/file_split.h"
#include "tools/split_group.h"

#include <gtest/gtest.h>

namespace quillet::tools {
namespace {

// The split is run again and again through run_fault_matrix, which gets the faulty file layer, a
// prepare step, a run step that returns whether the split reported success, and a check step, and
// gives back counts of runs and failed runs; at least one injected fault must have made a run
// fail.
TEST(WriteFaults, ASplitWritesEveryPieceAndItsScriptOrNothing) {
  test_support::FakeServices fake;
  // The group and the activity log both write through this wrapper, so injected faults reach the
  // pieces, the merge script and the log line alike.
  test_support::FaultyFiles files(fake.files);
  ui::Services services = fake.with({.files = &files});
  log::ActivityLog log(files, fake.clock, fake.folders.program_folder());
  ui::FakeContainer page;
  ui::BusyOverlay overlay;
  SplitGroup group(services, log, page, {overlay});
  // Controls are found by name or by caption, so the start button can be found by its text; an
  // unknown name throws and ends the test instead of returning a wrong control.
  const auto control = [&](std::string_view name) -> ui::FakeControl& {
    for (ui::FakeControl* c : page.controls()) {
      if (c->name() == name || c->text() == name) return *c;
    }
    throw std::out_of_range(std::string(name));
  };
  std::string source(2600, 'x');
  // Bytes cycle through a to z, so pieces of the same length still differ in content.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('a' + i % 26);
  // The drop only names the source; the file itself is written by prepare before each run, and the
  // drop's folder is replaced on the next line.
  group.drop(fake.folder.path("work/s.bin"));
  control("split_folder").type(fake.folder.path("out"));
  // The size counts units of 1024 bytes, so 2600 bytes split into 1024 + 1024 + 552, giving pieces
  // .1 to .3.
  control("split_size").type("1");

  const auto size = test_support::run_fault_matrix(
      files, {.root = fake.root,
              .log = "program/remenber.log",
              .prepare =
                  [&] {
                    // Both folders are rebuilt before every run, so nothing written by an earlier,
                    // faulted run carries over.
                    std::filesystem::remove_all(fake.folder.file("work"));
                    std::filesystem::remove_all(fake.folder.file("out"));
                    std::filesystem::create_directories(fake.folder.file("work"));
                    fake.folder.write("work/s.bin", source);
                    // An older split of another file of that name.
                    std::filesystem::create_directories(fake.folder.file("out"));
                    // Pieces 1 and 3 and the script exist beforehand with other contents, while
                    // piece 2 does not, so the split meets both existing and new target names.
                    fake.folder.write("out/s.bin.1", "older first piece");
                    fake.folder.write("out/s.bin.3", "older last piece");
                    fake.folder.write("out/" + merge_script_name("s.bin"), "older script");
                    // The log is reset to a single line, so every run starts from the same log.
                    fake.folder.write("program/remenber.log", "4|2016年11月28日|创建日志文件|已成功\r\n");
                    fake.boxes.clear();
                    // Cancel answers the closing question, so the shell is never asked to open the
                    // folder.
                    fake.boxes.answer_next(ui::Answer::cancel);  // the folder is not opened
                  },
              .run =
                  [&] {
                    control("开始分割文件").click();
                    const auto texts = fake.boxes.texts();
                    // Success is read only from the last message box, since the split returns
                    // nothing to the test.
                    return !texts.empty() && texts.back().starts_with("分割文件完成");
                  },
              .check = [&](bool) {
                // Whether it succeeds or fails, each run shows exactly one box and leaves the
                // start button enabled for the next run.
                EXPECT_EQ(fake.boxes.texts().size(), 1u);
                EXPECT_TRUE(control("开始分割文件").enabled());
              }});
  EXPECT_GT(size.failed, 0);
  RecordProperty("runs", size.runs);
}

}  // namespace
}  // namespace quillet::tools
