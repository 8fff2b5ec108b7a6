#include "pages/files/row_statuses.h"

#include "support/fake_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quillet::pages {
namespace {

constexpr int key_column = 1;
constexpr int status_column = 3;

// The queue's list, counting the cells written into it.
class CountingList final : public ui::ReportList {
public:
  std::string name() const override { return inner.name(); }
  int row_count() const override { return inner.row_count(); }
  int add_row(const std::vector<std::string>& cells) override { return inner.add_row(cells); }
  int add_rows(const std::vector<std::vector<std::string>>& rows) override { return inner.add_rows(rows); }
  std::string cell(int row, int column) const override { return inner.cell(row, column); }
  void set_cell(int row, int column, std::string_view text) override { inner.set_cell(row, column, text); }
  int find_row(int key, std::string_view text, int last_seen) const override {
    return inner.find_row(key, text, last_seen);
  }
  int set_cell_of(int key, std::string_view text, int last_seen, int column, std::string_view value) override {
    ++written;
    return inner.set_cell_of(key, text, last_seen, column, value);
  }
  void remove_row(int row) override { inner.remove_row(row); }
  void clear() override { inner.clear(); }
  std::vector<int> selected_rows() const override { return inner.selected_rows(); }
  void on_right_click(ui::Handler handler) override { inner.on_right_click(std::move(handler)); }
  void show_rows(std::shared_ptr<const ui::RowSource> source) override { inner.show_rows(std::move(source)); }

  ui::FakeReportList inner{ui::ListSpec{}};
  int written = 0;
};

class RowStatusesTest : public ::testing::Test {
protected:
  void queue(int count) {
    for (int i = 0; i < count; ++i) list_.add_row({std::to_string(i + 1), key(i), "1MB", "准备加密"});
  }
  static std::string key(int i) { return "D:\\files\\" + std::to_string(i) + ".doc"; }
  std::vector<std::string> column(int index) const {
    std::vector<std::string> cells;
    for (int row = 0; row < list_.row_count(); ++row) cells.push_back(list_.cell(row, index));
    return cells;
  }

  CountingList list_;
  RowStatuses statuses_{list_, key_column, status_column};
};

TEST_F(RowStatusesTest, OnlyTheLastStatusOfARowIsWrittenAndOnlyWhenAsked) {
  queue(3);
  statuses_.show(key(0), 0, "加密中");
  statuses_.show(key(1), 1, "解密中");
  statuses_.show(key(0), 0, "加密成功");
  EXPECT_EQ(column(status_column), (std::vector<std::string>{"准备加密", "准备加密", "准备加密"}));
  statuses_.write();
  EXPECT_EQ(column(status_column), (std::vector<std::string>{"加密成功", "解密中", "准备加密"}));
  EXPECT_EQ(list_.written, 2);
  statuses_.write();
  EXPECT_EQ(list_.written, 2) << "nothing gathered, nothing written";
}

// A status goes to its file's row wherever that row is when it is written; a row removed before
// takes its status with it and no other row gets it.
TEST_F(RowStatusesTest, RowsRemovedOrMovedBeforeTheWriteKeepTheirOwnStatuses) {
  queue(4);
  statuses_.show(key(0), 0, "解密失败");
  statuses_.show(key(2), 2, "加密中");
  statuses_.show(key(3), 3, "加密成功");
  list_.remove_row(0);  // the first row goes: the others move up, away from where they were seen
  list_.remove_row(1);  // and the third
  statuses_.write();
  EXPECT_EQ(column(key_column), (std::vector<std::string>{key(1), key(3)}));
  EXPECT_EQ(column(status_column), (std::vector<std::string>{"准备加密", "加密成功"}));
}

// A job on its own thread gives 2,000 rows their statuses while the window writes them whenever it
// likes and the user removes rows; in the end every row left shows its file's last status.
TEST_F(RowStatusesTest, EveryRowEndsWithItsLastStatusWhateverTheWritesInBetween) {
  constexpr int rows = 2000;
  queue(rows);
  std::thread job([this] {
    for (int i = 0; i < rows; ++i) {
      statuses_.show(key(i), i, "加密中");
      statuses_.show(key(i), i, i % 7 == 0 ? "加密失败" : "加密成功");
    }
  });
  for (int removed = 0; removed < 100; ++removed) {
    statuses_.write();
    list_.remove_row(list_.row_count() / 2);
  }
  job.join();
  statuses_.write();

  ASSERT_EQ(list_.row_count(), rows - 100);
  EXPECT_LT(list_.written, 2 * rows);
  for (int row = 0; row < list_.row_count(); ++row) {
    const std::string path = list_.cell(row, key_column);
    const int i = std::stoi(path.substr(path.rfind('\\') + 1));
    EXPECT_EQ(list_.cell(row, status_column), i % 7 == 0 ? "加密失败" : "加密成功") << path;
  }
}

}  // namespace
}  // namespace quillet::pages
