#include "log/log_view.h"
#include "support/fake_widgets.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace quillet::log {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows rows_of(const LogListing& listing) {
  Rows rows;
  for (int row = 0; row < listing.rows->row_count(); ++row) {
    rows.push_back({listing.rows->cell(row, 0), listing.rows->cell(row, 1), listing.rows->cell(row, 2)});
  }
  return rows;
}

const std::string mixed_log =
    "d|2017年3月5日|退出时记住当前选项卡|已选中\r\n"
    "a|2017年3月5日|D:\\plan.doc|加密成功\r\n"
    "b|2017年3月4日|加密文本\"hello...\"|已成功\r\n"
    "c|2017年3月4日|E:\\film.avi|分割成功\r\n"
    "A|2017年3月4日|wrong case|x\r\n"
    "4|2017年3月1日|创建日志文件|已成功\r\n";

TEST(ListLog, EachFilterListsItsCategoryAndAllListsEveryLineOfFourFields) {
  const struct {
    LogFilter filter;
    Rows rows;
  } cases[] = {
      {LogFilter::all,
       {{"2017年3月5日", "退出时记住当前选项卡", "已选中"},
        {"2017年3月5日", "D:\\plan.doc", "加密成功"},
        {"2017年3月4日", "加密文本\"hello...\"", "已成功"},
        {"2017年3月4日", "E:\\film.avi", "分割成功"},
        {"2017年3月4日", "wrong case", "x"},
        {"2017年3月1日", "创建日志文件", "已成功"}}},
      {LogFilter::files, {{"2017年3月5日", "D:\\plan.doc", "加密成功"}}},
      {LogFilter::texts, {{"2017年3月4日", "加密文本\"hello...\"", "已成功"}}},
      {LogFilter::splits, {{"2017年3月4日", "E:\\film.avi", "分割成功"}}},
      {LogFilter::settings, {{"2017年3月5日", "退出时记住当前选项卡", "已选中"}}},
  };
  for (const auto& c : cases) {
    const LogListing listing = list_log(mixed_log, c.filter);
    EXPECT_EQ(listing.line_count, 6u);
    EXPECT_EQ(rows_of(listing), c.rows) << static_cast<int>(c.filter);
  }
}

TEST(ListLog, SplittingFollowsSeparatorsAndDoubleByteCharacters) {
  const struct {
    std::string text;
    std::size_t lines;
    Rows rows;
  } cases[] = {
      {"", 0, {}},
      {"\r\n", 1, {}},
      {"\r\n\r\n", 2, {}},
      // The last line needs no line end; a line end at the end gives no extra line.
      {"a|1|x|y", 1, {{"1", "x", "y"}}},
      {"a|1|x|y\r\n\r\na|2|x|y\r\n", 3, {{"1", "x", "y"}, {"2", "x", "y"}}},
      // An empty last field is no field: three fields are not listed. Four with nothing after
      // the last separator are.
      {"a|1|x|\r\na|2|x|y|\r\n", 2, {{"2", "x", "y"}}},
      // Empty fields in the middle count; five fields do not list.
      {"a||x|y\r\na|1|x|y|z\r\n|1|x|y\r\n", 3, {{"", "x", "y"}, {"1", "x", "y"}}},
      // The second byte of a GBK character is never a separator, even when it is "|".
      {"a|1|\x81|\x81||y\r\n", 1, {{"1", "\x81|\x81|", "y"}}},
      // A lead byte takes the CR after it along, so that line end is not one.
      {"a|1|x\x81\r\na|y\r\n", 1, {{"1", "x\x81\r\na", "y"}}},
      // The text ends at its first zero byte.
      {std::string("a|1|x|y\r\nb|2|x|y") + '\0' + "\r\nc|3|x|y\r\n", 2, {{"1", "x", "y"}, {"2", "x", "y"}}},
  };
  for (const auto& c : cases) {
    const LogListing listing = list_log(c.text, LogFilter::all);
    EXPECT_EQ(listing.line_count, c.lines) << c.text;
    EXPECT_EQ(rows_of(listing), c.rows) << c.text;
  }
}

TEST(ListLog, CellsOutsideTheRowsAreEmpty) {
  const LogListing listing = list_log("a|1|x|y\r\n", LogFilter::all);
  EXPECT_EQ(listing.rows->cell(1, 0), "");
  EXPECT_EQ(listing.rows->cell(0, 3), "");
  EXPECT_EQ(listing.rows->cell(-1, 0), "");
}

TEST(LimitFromText, TakesAWholeTextOfDigitsOnly) {
  constexpr auto max = std::numeric_limits<std::int32_t>::max();
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"500", 500},       {"0", 0},          {"007", 7},           {"2147483647", max}, {"99999999999", max},
      {"", std::nullopt}, {"abc", std::nullopt}, {"12.9", std::nullopt}, {" 42", std::nullopt},
      {"42条", std::nullopt}, {"-3", std::nullopt}, {"\xA3\xB5", std::nullopt},  // a full-width digit is no number
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(limit_from_text(text), expected) << text;
}

TEST(ExportText, WritesEveryRowOfTheListAndNothingElse) {
  ui::FakeReportList list({{}, {{"操作时间", 150}, {"操作对象", 350}, {"状态", 100}}, "log"});
  EXPECT_EQ(export_text(list), "");
  list.add_row({"2017年3月5日", "D:\\plan.doc", "加密成功"});
  list.add_row({"2017年3月4日", "清理日志文件", "已成功"});
  EXPECT_EQ(export_text(list),
            "时间：2017年3月5日|内容：D:\\plan.doc|状态：加密成功\r\n\r\n"
            "时间：2017年3月4日|内容：清理日志文件|状态：已成功\r\n\r\n");
}

}  // namespace
}  // namespace quillet::log
