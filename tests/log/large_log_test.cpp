// A log of a million lines: a line is still inserted on top of it whole, and the log page lists
// every line of it.
#include "app/app_harness.h"


namespace quillet::log {
namespace {

constexpr int line_count = 1'000'000;

class LargeLog : public app::AppHarness {};

TEST_F(LargeLog, InsertingALineAndViewingStayCorrect) {
  settings_.write_setting("firstrun", "1");
  start();
  ui::FakeWindow& window = main_window();
  // Line i names file i; the newest (line 0) is on top.
  std::string old_log;
  old_log.reserve(static_cast<std::size_t>(line_count) * 48);
  for (int i = 0; i < line_count; ++i) {
    old_log += i % 2 ? "a|2017年3月5日|D:\\文件\\" : "c|2017年3月5日|D:\\film\\";
    old_log += std::to_string(i);
    old_log += i % 2 ? ".doc|加密成功\r\n" : ".avi|分割成功\r\n";
  }
  folder_.write("program/remenber.log", old_log);

  app_->main_window()->activity_log().insert_log_line(Category::file, "D:\\新的.doc", "解密成功");
  const std::string new_line = "a|2016年11月28日|D:\\新的.doc|解密成功\r\n";
  const std::string log = folder_.read("program/remenber.log");
  ASSERT_EQ(log.size(), new_line.size() + old_log.size());
  EXPECT_EQ(log.compare(0, new_line.size(), new_line), 0);
  EXPECT_EQ(log.compare(new_line.size(), old_log.size(), old_log), 0);

  window.find("浏览日志").click();
  boxes_.answer_next(ui::Answer::cancel);
  window.find("查看日志").click();
  ui::FakeReportList& list = window.find_list("log_list");
  ASSERT_EQ(list.row_count(), line_count + 1);
  EXPECT_EQ(list.cell(0, 1), "D:\\新的.doc");
  EXPECT_EQ(list.cell(0, 2), "解密成功");
  EXPECT_EQ(list.cell(1, 1), "D:\\film\\0.avi");
  EXPECT_EQ(list.cell(500'000, 1), "D:\\文件\\499999.doc");
  EXPECT_EQ(list.cell(line_count, 0), "2017年3月5日");
  EXPECT_EQ(list.cell(line_count, 1), "D:\\文件\\999999.doc");
  // Far past the limit of 500: the question comes, and on Cancel the log stays as it was.
  EXPECT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.shown().back().caption, "超出限制");
  EXPECT_EQ(folder_.read("program/remenber.log").size(), log.size());

  // A filter lists its category only, in the order of the file.
  window.find("只查看文件分割日志").click();
  window.find("查看日志").click();
  ASSERT_EQ(list.row_count(), line_count / 2);
  EXPECT_EQ(list.cell(1, 1), "D:\\film\\2.avi");
}

}  // namespace
}  // namespace quillet::log
