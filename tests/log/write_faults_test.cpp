// The activity log's writes under injected file system faults: a line inserted, the log cleared
// from the log page, the listed rows exported.
#include "log/log_page.h"
#include "support/fake_services.h"
#include "support/fault_matrix.h"

#include <gtest/gtest.h>

namespace quillet::log {
namespace {

const std::string old_log =
    "a|2016年11月27日|D:\\plan.doc|加密成功\r\n"
    "4|2016年11月26日|创建日志文件|已成功\r\n";

// FaultyFiles wraps the fake file system, and the ActivityLog and the LogPage are built on that
// wrapper, so run_fault_matrix can inject faults into their file operations. Members are
// initialised in declaration order, so files_ must stay after fake_ and before log_, services_ and
// log_page_, which are built from it.
class LogWriteFaults : public testing::Test {
protected:
  ui::FakeControl& control(std::string_view caption) {
    for (ui::FakeControl* c : page_.controls()) {
      if (c->text() == caption) return *c;
    }
    throw std::out_of_range(std::string(caption));
  }
  // Every run of a matrix starts from this state: a fresh out folder holding an older export,
  // old_log as the log, and no boxes shown.
  void prepare() {
    std::filesystem::remove_all(fake_.folder.file("out"));
    std::filesystem::create_directories(fake_.folder.file("out"));
    fake_.folder.write("out/log.txt", "an older export");
    fake_.folder.write("program/remenber.log", old_log);
    fake_.boxes.clear();
  }
  // The fixture's prepare runs before each test's own then step. run returns whether the operation
  // took visible effect, and check receives a bool that the tests read as success.
  test_support::FaultPath path(std::function<bool()> run, std::function<void(bool)> check,
                               std::function<void()> then = [] {}) {
    return {.root = fake_.root,
            .log = "program/remenber.log",
            .prepare =
                [this, then] {
                  prepare();
                  then();
                },
            .run = std::move(run),
            .check = std::move(check)};
  }
  ui::FakeReportList& log_page_list() { return *page_.lists().front(); }
  std::string log_file() const { return fake_.folder.read("program/remenber.log"); }

  test_support::FakeServices fake_;
  test_support::FaultyFiles files_{fake_.files};
  ui::Services services_ = fake_.with({.files = &files_});
  ActivityLog log_{files_, fake_.clock, fake_.folders.program_folder()};
  ui::FakeContainer page_;
  // This edit box named log_limit, with the text "500", is passed to the LogPage as its limit box.
  ui::Control& limit_box_ = page_.add(ui::control_spec(ui::Kind::edit, "500", {0, 0, 10, 10}, "log_limit"));
  LogPage log_page_{services_, log_, page_, {limit_box_}};
};

TEST_F(LogWriteFaults, AnInsertedLineIsWholeOrAbsentAndNeverReported) {
  const auto size = test_support::run_fault_matrix(
      files_, path(
                  [&] {
                    log_.insert_log_line(lines::split_done, "D:\\film.avi");
                    // The insertion counts as done when the log file no longer equals old_log.
                    return log_file() != old_log;
                  },
                  [&](bool) { EXPECT_TRUE(fake_.boxes.texts().empty()); }));
  // At least one run must have failed, so the injected faults did reach the operation under test.
  EXPECT_GT(size.failed, 0);
  RecordProperty("runs", size.runs);
}

TEST_F(LogWriteFaults, ClearingReplacesTheLogWholeOrSaysItFailed) {
  const auto size = test_support::run_fault_matrix(
      files_, path(
                  [&] {
                    control("清除日志").click();
                    return fake_.boxes.texts().back() == "清理日志文件成功！";
                  },
                  [&](bool ok) {
                    const auto texts = fake_.boxes.texts();
                    // No answer is queued, so the question is taken as OK, and each run ends with
                    // just the question and one result.
                    ASSERT_EQ(texts.size(), 2u) << "the question and one answer";
                    EXPECT_EQ(texts[1], ok ? "清理日志文件成功！" : "清理日志文件失败！");
                  }));
  EXPECT_GT(size.failed, 0);
  RecordProperty("runs", size.runs);
}

TEST_F(LogWriteFaults, AnExportIsWholeOrSaysItFailed) {
  const auto size = test_support::run_fault_matrix(
      files_, path(
                  [&] {
                    control("导出日志到文本").click();
                    return fake_.boxes.texts() == std::vector<std::string>{"导出成功！"};
                  },
                  [&](bool ok) {
                    EXPECT_EQ(fake_.boxes.texts(), std::vector<std::string>{ok ? "导出成功！" : "导出失败！"});
                  },
                  [&] {
                    // The log is listed before every run, giving the two rows of old_log, and the
                    // save dialog is set to choose out/log.txt, which prepare has just filled with
                    // an older export.
                    control("查看日志").click();
                    ASSERT_EQ(log_page_list().row_count(), 2);
                    fake_.boxes.clear();
                    fake_.dialogs.choose_next(fake_.folder.path("out/log.txt"));
                  }));
  EXPECT_GT(size.failed, 0);
  RecordProperty("runs", size.runs);
}

}  // namespace
}  // namespace quillet::log
