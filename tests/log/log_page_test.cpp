// The log page on the fake widgets, inside the real main window.
#include "app/app_harness.h"

namespace quillet::log {
namespace {

using ui::Answer;
using ui::Icon;

// Each test runs the real main window through the harness, with the log page already opened. The
// helpers read and write program/remenber.log in the fake folder and read the report list cell by
// cell.
class LogPageTest : public app::AppHarness {
protected:
  void SetUp() override {
    settings_.write_setting("firstrun", "1");  // the main window opens at once, without first-run steps
    start();
    window().find("浏览日志").click();
    // Clearing here drops any box that start-up or opening the page showed, so every count of
    // shown boxes in a test starts from that test's own clicks.
    boxes_.clear();
  }
  ui::FakeWindow& window() { return main_window(); }
  ui::FakeReportList& list() { return window().find_list("log_list"); }
  void write_log(const std::string& text) { folder_.write("program/remenber.log", text); }
  std::string log_file() { return folder_.read("program/remenber.log"); }
  std::vector<std::vector<std::string>> rows() {
    std::vector<std::vector<std::string>> all;
    // Three cells per row, one for each of the list's three columns, so a whole row compares as a
    // vector of strings.
    for (int r = 0; r < list().row_count(); ++r) all.push_back({list().cell(r, 0), list().cell(r, 1), list().cell(r, 2)});
    return all;
  }
  // The label that carries a check box's or option button's caption.
  ui::FakeControl& label(std::string_view caption) {
    // This finds the first label whose text equals the caption. With no match it throws
    // out_of_range, so a wrong caption fails the test instead of clicking some other control.
    for (ui::FakeControl* control : window().all_controls()) {
      if (control->kind() == ui::Kind::label && control->text() == caption) return *control;
    }
    throw std::out_of_range("no label " + std::string(caption));
  }
  static std::string lines_of(int count, char category = 'a') {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(1, category) + "|2017年3月5日|D:\\" + std::to_string(i) + "|加密成功\r\n";
    return text;
  }
};

TEST_F(LogPageTest, TheListHasItsColumnsAndTheFirstFilterIsChosen) {
  const auto& columns = list().columns();
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].caption, "操作时间");
  EXPECT_EQ(columns[0].width, 150);
  EXPECT_EQ(columns[1].caption, "操作对象");
  EXPECT_EQ(columns[1].width, 350);
  EXPECT_EQ(columns[2].caption, "状态");
  EXPECT_EQ(columns[2].width, 100);
  EXPECT_TRUE(list().spec().virtual_rows);
  EXPECT_TRUE(window().find("提示：根据您的设置，超过一定数量的日志将无法显示").visible());
  EXPECT_EQ(list().row_count(), 0) << "filled only on request";
}

TEST_F(LogPageTest, EachFilterListsItsCategoryOnly) {
  write_log(
      "d|2017年3月5日|自动检查更新|已开启\r\n"
      "c|2017年3月5日|E:\\film.avi|分割成功\r\n"
      "b|2017年3月5日|加密文本\"abc...\"|已成功\r\n"
      "a|2017年3月5日|D:\\plan.doc|解密失败\r\n"
      "a|2017年3月4日|D:\\\x81|\x81|.doc|加密成功\r\n"  // a GBK character whose second byte is "|"
      "b|2017年3月4日|only three|\r\n"                  // an empty last field
      "4|2017年3月1日|创建日志文件|已成功\r\n");
  // The all filter lists six of the seven lines. The line with an empty last field counts only
  // three fields and is dropped, and the line of category 4 shows only under the all filter.
  const struct {
    std::string option;
    std::vector<std::string> objects;
  } cases[] = {
      {"只查看文件操作日志", {"D:\\plan.doc", "D:\\\x81|\x81|.doc"}},
      {"只查看文本操作日志", {"加密文本\"abc...\""}},
      {"只查看文件分割日志", {"E:\\film.avi"}},
      {"只查看程序设置日志", {"自动检查更新"}},
      {"查看全部日志",
       {"自动检查更新", "E:\\film.avi", "加密文本\"abc...\"", "D:\\plan.doc", "D:\\\x81|\x81|.doc", "创建日志文件"}},
  };
  bool by_label = false;
  for (const auto& c : cases) {
    // The option button or the label beside it selects it; exactly one option is on.
    by_label = !by_label;
    // by_label flips on every case, so the first, third and fifth options are chosen through their
    // labels and the other two through the buttons themselves.
    if (by_label) {
      label(c.option).click();
    } else {
      window().find(c.option).click();
    }
    window().find("查看日志").click();
    std::vector<std::string> objects;
    for (const auto& row : rows()) objects.push_back(row[1]);
    EXPECT_EQ(objects, c.objects) << c.option;
    int on = 0;
    // This counts the checked options among all five after each choice, so choosing one option
    // must turn the previous one off.
    for (const auto& other : cases) on += window().find(other.option).checked() ? 1 : 0;
    EXPECT_EQ(on, 1);
  }
  // The last case is the all filter, so the first listed row is the first line of the file, with
  // all three of its cells.
  EXPECT_EQ(rows().front(), (std::vector<std::string>{"2017年3月5日", "自动检查更新", "已开启"}));
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(LogPageTest, MoreLinesThanTheLimitAskWhetherToClear) {
  // 501 lines against the limit 500: all are listed, then the question comes.
  write_log(lines_of(501));
  boxes_.answer_next(Answer::cancel);
  window().find("查看日志").click();
  EXPECT_EQ(list().row_count(), 501);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "超出限制");
  EXPECT_EQ(boxes_.shown()[0].text,
            "日志数量超出设置中的最高限制，是否清理？\r\n如您希望保存更多日志内容，请前往设置中输入更高的日志条数！");
  EXPECT_EQ(boxes_.shown()[0].icon, Icon::information);
  EXPECT_EQ(boxes_.shown()[0].buttons, ui::Buttons::ok_cancel);
  // The whole log is still listed before the question is asked, and Cancel leaves the file byte
  // for byte as it was.
  EXPECT_EQ(log_file(), lines_of(501)) << "Cancel keeps the log";

  // Every line counts, whatever the filter lists.
  boxes_.clear();
  window().find("只查看文本操作日志").click();
  // There are 10 category-b lines plus 491 others, 501 in all, against the limit of 500. With no
  // answer queued the question is answered OK, which clears the file.
  write_log(lines_of(10, 'b') + lines_of(491));
  window().find("查看日志").click();
  EXPECT_EQ(list().row_count(), 10);
  ASSERT_EQ(boxes_.texts().size(), 2u);
  EXPECT_EQ(boxes_.texts()[1], "清理日志文件成功！") << "OK clears the log";
  // After the clear the log holds exactly one category-4 line, dated by the harness clock.
  EXPECT_EQ(log_file(), "4|2016年11月28日|清理日志文件|已成功\r\n");
  EXPECT_EQ(list().row_count(), 10) << "the listed rows stay";

  boxes_.clear();
  window().find("查看全部日志").click();
  write_log(lines_of(500));
  window().find("查看日志").click();
  EXPECT_EQ(list().row_count(), 500);
  EXPECT_TRUE(boxes_.shown().empty()) << "500 lines are within the limit";

  // The limit is the box's text as it stands.
  window().find("log_limit").type("1");
  write_log(lines_of(2));
  boxes_.answer_next(Answer::cancel);
  window().find("查看日志").click();
  EXPECT_EQ(boxes_.shown().size(), 1u);
}

TEST_F(LogPageTest, ALimitBoxWithoutANumberNeverAsksToClear) {
  // An emptied box, then a stray letter in it; every question would be answered with OK.
  window().find("log_limit").press_keys("\b\b\bx");
  ASSERT_EQ(window().find("log_limit").text(), "");
  write_log(lines_of(600));
  window().find("查看日志").click();
  window().find("查看日志").click();
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_EQ(list().row_count(), 600);
  EXPECT_EQ(log_file(), lines_of(600));
}

TEST_F(LogPageTest, AMissingLogIsCreatedAndAnEmptyOneSaysSo) {
  write_log(lines_of(2));
  window().find("查看日志").click();
  ASSERT_EQ(list().row_count(), 2);
  // The file is removed while the list still holds the rows of the first click. This click creates
  // the file and leaves those rows listed.
  std::filesystem::remove(program_file("remenber.log"));
  window().find("查看日志").click();
  EXPECT_EQ(boxes_.shown().at(0).text, "日志文件不存在，程序将创建日志文件...");
  EXPECT_EQ(boxes_.shown().at(0).icon, Icon::information);
  EXPECT_EQ(log_file(), "4|2016年11月28日|创建日志文件|已成功\r\n");
  EXPECT_EQ(list().row_count(), 2) << "the list is left as it was";

  boxes_.clear();
  // An empty file, unlike a missing one, empties the list: the two earlier rows are gone after
  // this click.
  write_log("");
  window().find("查看日志").click();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"目前日志为空！"}));
  EXPECT_EQ(list().row_count(), 0);
}

TEST_F(LogPageTest, ClearingAsksFirstAndLeavesOneLine) {
  write_log(lines_of(3));
  window().find("查看日志").click();
  boxes_.answer_next(Answer::cancel);
  // The single queued Cancel answers the question. A warning follows that says the clear was
  // cancelled, and the file stays as it was.
  window().find("清除日志").click();
  ASSERT_EQ(boxes_.shown().size(), 2u);
  EXPECT_EQ(boxes_.shown()[0].text, "即将清理日志文件，这个操作是不可逆的！\r\n是否继续清理日志文件？");
  EXPECT_EQ(boxes_.shown()[0].caption, "信息：");
  EXPECT_EQ(boxes_.shown()[0].icon, Icon::question);
  EXPECT_EQ(boxes_.shown()[1].text, "您取消了日志文件清理！");
  EXPECT_EQ(boxes_.shown()[1].icon, Icon::warning);
  EXPECT_EQ(log_file(), lines_of(3));

  boxes_.clear();
  // With no answer queued the question is answered OK. The list keeps its three old rows until
  // 查看日志 reads the file again.
  window().find("清除日志").click();
  EXPECT_EQ(boxes_.texts().back(), "清理日志文件成功！");
  EXPECT_EQ(list().row_count(), 3) << "not refreshed";
  window().find("查看日志").click();
  EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"2016年11月28日", "清理日志文件", "已成功"}}));
}

TEST_F(LogPageTest, ExportWritesTheRowsTheListShows) {
  // Two file lines and one text line are written. Under the file filter only the first two are
  // listed, and those two are what the export writes, each followed by an empty line.
  write_log(lines_of(2, 'a') + "b|2017年3月4日|加密文本\"x...\"|已成功\r\n");
  window().find("只查看文件操作日志").click();
  window().find("查看日志").click();
  const std::string target = (root_ / "export.txt").string();
  dialogs_.choose_next(target);
  window().find("导出日志到文本").click();
  EXPECT_EQ(dialogs_.asked().back().filter, "文本文件|*.txt");
  EXPECT_EQ(dialogs_.asked().back().kind, ui::DialogKind::save);
  EXPECT_EQ(folder_.read("export.txt"),
            "时间：2017年3月5日|内容：D:\\0|状态：加密成功\r\n\r\n"
            "时间：2017年3月5日|内容：D:\\1|状态：加密成功\r\n\r\n");
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"导出成功！"}));

  // Cancelling the dialog writes nothing; a folder that cannot take the file fails.
  boxes_.clear();
  // The cancelled dialog writes nothing and shows no box, so the only text below comes from the
  // second click, whose folder does not exist.
  dialogs_.cancel_next();
  window().find("导出日志到文本").click();
  dialogs_.choose_next((root_ / "no folder" / "x.txt").string());
  window().find("导出日志到文本").click();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"导出失败！"}));
  EXPECT_EQ(boxes_.shown().back().icon, Icon::information);
}

TEST_F(LogPageTest, ExportRefusesANameGbkCannotHold) {
  write_log(lines_of(2, 'a'));
  window().find("查看日志").click();
  // "?" stands for each character GBK cannot hold; on Linux it may be part of a real name.
  dialogs_.choose_next((root_ / "log?.txt").string());
  window().find("导出日志到文本").click();
  // No file is created, and the only box is the refusal.
  EXPECT_FALSE(std::filesystem::exists(root_ / "log?.txt"));
  EXPECT_EQ(boxes_.texts(),
            std::vector<std::string>{"文件名中含有本程序不支持的字符（GBK编码以外的字符），请给文件改名后再试！"});
}

}  // namespace
}  // namespace quillet::log
