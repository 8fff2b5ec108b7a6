/*
 * Checks the file page's queue at three levels: the plain text helpers for sizes, first statuses
 * and dropped text; a FileQueue over a fake list and a file system that only reports sizes; and
 * the whole page through FilePageHarness, driven by drops, the add dialog, the command line,
 * buttons and the context menu. ReportedSizes lets sizes past the format's limit be tested without
 * making such files, and it records every path it is given so a test can prove that no name
 * holding "?" reached the file system. The page tests run jobs inside the click, then read the
 * list's cells, the boxes shown and the category a log lines.
 */
#include "format/file_format.h"
#include "file_page_harness.h"

#include <map>

namespace quillet::pages {
namespace {

using ui::Icon;

// Sizes as a file system reports them, for files too large to make in a test. Records every path
// it is asked about; nothing else is there.
class ReportedSizes final : public platform::FileSystem {
public:
  // Keys are the exact path strings the queue passes; the tests use bare names.
  explicit ReportedSizes(std::map<std::string, std::int64_t> sizes) : sizes_(std::move(sizes)) {}
  // Mutable so the const overrides can record too; folder_of and join are the only methods that
  // leave no record.
  mutable std::vector<std::string> asked;

  std::optional<std::int64_t> file_size(const std::string& path) const override {
    asked.push_back(path);
    const auto found = sizes_.find(path);
    // An unknown path gives nullopt, which the queue shows as an empty size, as for missing.txt.
    return found == sizes_.end() ? std::nullopt : std::optional(found->second);
  }
  // Opening always fails, so nothing can be read from these files.
  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode) override {
    asked.push_back(path);
    return nullptr;
  }
  bool exists(const std::string& path) const override { return refuse(path); }
  bool is_link(const std::string& path) const override { return refuse(path); }
  bool is_directory(const std::string& path) const override { return refuse(path); }
  bool remove(const std::string& path) override { return refuse(path); }
  bool replace(const std::string& from, const std::string&) override { return refuse(from); }
  bool take_permissions(const std::string& path, const std::string&) override { return refuse(path); }
  std::unique_ptr<platform::TemporaryFile> create_temporary(const std::string& path) override {
    // The comma expression records the path and then returns null.
    return (void)refuse(path), nullptr;
  }
  bool retire(const std::string& path, const std::string&) override { return refuse(path); }
  std::vector<std::string> entry_names(const std::string& folder) const override {
    return (void)refuse(folder), std::vector<std::string>{};
  }
  bool remove_if_unused(const std::string& path) override { return refuse(path); }
  // The path is recorded and handed back unchanged.
  std::string final_path(const std::string& path) const override { return (void)refuse(path), path; }
  bool same_file(const std::string& a, const std::string&) const override { return refuse(a); }
  bool set_hidden(const std::string& path, bool) override { return refuse(path); }
  bool is_read_only(const std::string& path) const override { return refuse(path); }
  bool create_folder(const std::string& path) override { return refuse(path); }
  bool remove_folder(const std::string& path) override { return refuse(path); }
  std::optional<std::uint64_t> free_space(const std::string& path) const override {
    return (void)refuse(path), std::nullopt;
  }
  // Neither records; join puts "/" between folder and name.
  std::string folder_of(const std::string&) const override { return {}; }
  std::string join(const std::string& folder, const std::string& name) const override { return folder + "/" + name; }

private:
  // Every query that goes through here records its path and answers false.
  bool refuse(const std::string& path) const {
    asked.push_back(path);
    return false;
  }
  std::map<std::string, std::int64_t> sizes_;
};

TEST(FileQueueTexts, SizesInMegabytesWithHalvesGoingUp) {
  // The text is bytes divided by 1,048,576, rounded to hundredths with trailing zeros dropped:
  // 1,000,000 bytes is 0.9537 MiB, giving "0.95MB"; 5,242 bytes is 0.004999 MiB, rounding to
  // "0MB".
  const std::vector<std::pair<std::optional<std::int64_t>, std::string>> cases{
      {0, "0MB"},
      {524'288, "0.5MB"},
      {1'048'576, "1MB"},
      {10'485'760, "10MB"},
      {1'000'000, "0.95MB"},
      {1'179'648, "1.13MB"},    // 1.125 MiB: the half goes up
      {1'174'405, "1.12MB"},    // 1.11999... MiB
      {5'242, "0MB"},           // 0.004999 MiB
      {5'243, "0.01MB"},        // 0.005000 MiB
      {2'147'483'648, "2048MB"},  // 2 GiB and more show their real size
      {5'368'709'120, "5120MB"},
      {std::nullopt, ""},       // no file: no size
  };
  // A nullopt case is labelled -1 in a failure message.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes.value_or(-1);
  // Halves go away from zero, so negative values round down.
  EXPECT_EQ(round_to_hundredths(-1.125), -1.13);
  // Without the lift, 2.675 times 100 comes to 267.4999... and rounds to 2.67.
  EXPECT_EQ(round_to_hundredths(2.675), 2.68) << "2.675 is stored a little below; the 1e-12 lifts it";
}

TEST(FileQueueTexts, StatusGuessAndDroppedPaths) {
  EXPECT_EQ(initial_status("D:\\a\\plan.doc", AddedBy::drop), ready_to_encrypt);
  EXPECT_EQ(initial_status("D:\\a\\plan.doc.nef", AddedBy::drop), ready_to_decrypt);
  EXPECT_EQ(initial_status("D:\\a\\plan.doc.nez", AddedBy::command_line), ready_to_decrypt);
  // The check looks at the name's last letters, so "xnef" counts even without a dot, and it is
  // case-sensitive: ".NEF" is taken as plain.
  EXPECT_EQ(initial_status("D:\\a\\plan.xnef", AddedBy::drop), ready_to_decrypt) << "only a guess";
  EXPECT_EQ(initial_status("D:\\a\\plan.NEF", AddedBy::dialog), ready_to_encrypt);
  // The "_加密" marker only means encrypted when the file comes from the dialog, and only in the
  // file's own name, never in a folder's.
  EXPECT_EQ(initial_status("D:\\a\\plan_加密.doc.bak", AddedBy::dialog), ready_to_decrypt);
  EXPECT_EQ(initial_status("D:\\a\\plan_加密.doc.bak", AddedBy::drop), ready_to_encrypt);
  EXPECT_EQ(initial_status("D:\\a\\plan_加密.doc.bak", AddedBy::command_line), ready_to_encrypt);
  EXPECT_EQ(initial_status("D:\\备份_加密\\photo.jpg", AddedBy::dialog), ready_to_encrypt) << "a folder's name";
  // A name shorter than any suffix is simply taken as plain.
  EXPECT_EQ(initial_status("ef", AddedBy::drop), ready_to_encrypt);

  // One dropped path has no line break; several are split on "\r\n", and the trailing break adds
  // no empty path.
  EXPECT_EQ(dropped_paths("D:\\a.txt"), std::vector<std::string>{"D:\\a.txt"});
  EXPECT_EQ(dropped_paths("D:\\a.txt\r\nD:\\b.txt\r\n"), (std::vector<std::string>{"D:\\a.txt", "D:\\b.txt"}));
}

TEST(FileQueueRows, TooLargeFilesAndNamesGbkCannotHoldSayWhyWhenAdded) {
  // "?" stands in the path for each character of a name that GBK cannot hold.
  ReportedSizes files({{"plan.doc", 1'048'576},
                       {"limit.iso", format::max_plain_size},
                       {"huge.iso", format::max_plain_size + 1},
                       {"film.mkv", std::int64_t{5} << 30},
                       {"film.mkv.nef", std::int64_t{5} << 30},
                       {"a?b.txt", 100},
                       {"emoji??.txt", 100}});
  // The list and the path set stand in for the page's own, so the rows can be read straight from
  // the fake list.
  ui::FakeReportList list(ui::ListSpec{});
  std::set<std::string> paths;
  FileQueue queue(list, paths, files);
  // 99 × 20 MiB = 1980 MiB, so limit.iso is ready while huge.iso, one byte more, is over the limit
  // yet still shows "1980MB" after rounding; an encrypted file of any size is ready to decrypt,
  // and names with "?" get neither a size nor a lookup.
  const std::vector<std::tuple<std::string, std::string, std::string>> rows{
      {"plan.doc", "1MB", "准备加密"},
      {"limit.iso", "1980MB", "准备加密"},  // 99 chunks of 20 MiB: the most the format holds
      {"huge.iso", "1980MB", "超过1980MB"},
      {"film.mkv", "5120MB", "超过1980MB"},
      {"film.mkv.nef", "5120MB", "准备解密"},
      {"a?b.txt", "", "文件名不受支持"},
      {"emoji??.txt", "", "文件名不受支持"},
      {"missing.txt", "", "准备加密"},
  };
  std::vector<std::string> added;
  for (const auto& row : rows) added.push_back(std::get<0>(row));
  // add's result is empty here, as no path repeats.
  EXPECT_TRUE(queue.add(added, AddedBy::drop).empty());
  ASSERT_EQ(list.row_count(), static_cast<int>(rows.size()));
  for (int row = 0; row < list.row_count(); ++row) {
    const auto& [path, size, status] = rows[static_cast<std::size_t>(row)];
    EXPECT_EQ(list.cell(row, queue_column::path), path);
    EXPECT_EQ(list.cell(row, queue_column::size), size) << path;
    EXPECT_EQ(list.cell(row, queue_column::status), status) << path;
  }
  // No path that holds "?" may reach any method of the file system.
  for (const auto& asked : files.asked) EXPECT_EQ(asked.find('?'), std::string::npos) << asked << " was used as a path";
  // initial_status marks such names itself, whatever their suffix and however they were added.
  EXPECT_EQ(initial_status("r?t.txt", AddedBy::dialog), "文件名不受支持");
  EXPECT_EQ(initial_status("r?t.nef", AddedBy::command_line), "文件名不受支持");
}

TEST(FileQueueRows, TheStrongFormatHasNoSizeLimitSoItsRowsSayNone) {
  ReportedSizes files({{"film.mkv", std::int64_t{5} << 30},
                       {"film.mkv.nef", std::int64_t{5} << 30},
                       {"plan.doc", 1'048'576},
                       {"disc.iso", std::int64_t{3} << 30}});
  ui::FakeReportList list(ui::ListSpec{});
  std::set<std::string> paths;
  FileQueue queue(list, paths, files);
  const auto statuses = [&] {
    std::vector<std::string> all;
    for (int row = 0; row < list.row_count(); ++row) all.push_back(list.cell(row, queue_column::status));
    return all;
  };
  (void)queue.add({"film.mkv", "film.mkv.nef", "plan.doc"}, AddedBy::drop);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"超过1980MB", "准备解密", "准备加密"}));

  // The strong format lifts the limit, so film.mkv becomes ready while the other two rows keep
  // their statuses.
  queue.follow_format(format::EncryptionFormat::strong);
  EXPECT_EQ(statuses(), (std::vector<std::string>{"准备加密", "准备解密", "准备加密"}));
  (void)queue.add({"disc.iso"}, AddedBy::dialog);
  EXPECT_EQ(statuses().back(), "准备加密");

  list.set_cell(2, queue_column::status, "加密成功");  // a row the job has done keeps its status
  queue.follow_format(format::EncryptionFormat::compatible);
  // Back on the compatible format both oversized rows, film.mkv and the 3 GiB disc.iso, are over
  // the limit again.
  EXPECT_EQ(statuses(), (std::vector<std::string>{"超过1980MB", "准备解密", "加密成功", "超过1980MB"}));
}

class FileQueueTest : public FilePageHarness {};

TEST_F(FileQueueTest, TheJobPassesOverANameGbkCannotHold) {
  // On Linux "?" may stand in a file's name, so here a file is there for the job to get wrong.
  write("a?b.txt", "the picture of a name, which names no file on Windows");
  write("ok.txt", "plain");
  drop({"a?b.txt", "ok.txt"});
  EXPECT_EQ(statuses(), (std::vector<std::string>{"文件名不受支持", "准备加密"}));
  run();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"文件名不受支持", "加密成功"}));
  // a?b.txt, ok.txt and ok.txt.nef; the harness leaves its own folders out.
  EXPECT_EQ(names().size(), 3u) << "only ok.txt.nef is new";
  EXPECT_TRUE(exists("ok.txt.nef"));
  EXPECT_EQ(read("a?b.txt"), "the picture of a name, which names no file on Windows");
  // The unsupported row adds no box of its own; only the closing one is shown.
  EXPECT_EQ(box_texts(), std::vector<std::string>{"所有操作已经完成，请查看状态一栏的提示。"});
  // Only the encrypted file gets a log line.
  EXPECT_EQ(file_lines(), std::vector<std::string>{path("ok.txt") + "|加密成功"});
}

TEST_F(FileQueueTest, ThePageHasTheQueueAndItsControls) {
  const auto& spec = list().spec();
  EXPECT_EQ(spec.at.left, 8);
  EXPECT_EQ(spec.at.top, 31);
  EXPECT_EQ(spec.at.width, 615);
  EXPECT_EQ(spec.at.height, 401);
  EXPECT_EQ(spec.text, (ui::Color{236, 236, 236}));
  EXPECT_EQ(spec.background, (ui::Color{21, 27, 31}));
  // Number, path, size and status, in the order queue_column indexes them.
  ASSERT_EQ(spec.columns.size(), 4u);
  const std::vector<std::pair<std::string, int>> columns{{"序号", 42}, {"文件名", 350}, {"文件大小", 100}, {"状态", 100}};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(spec.columns[i].caption, columns[i].first);
    EXPECT_EQ(spec.columns[i].width, columns[i].second);
  }
  EXPECT_TRUE(control("提示：可批量拖放文件到窗口，程序自动判断加密或解密；批量操作时密码需一致。").visible());
  // The three buttons share a height of 48.
  for (const auto& [caption, left, top, width] : std::vector<std::tuple<std::string, int, int, int>>{
           {"添加文件", 645, 303, 96}, {"移去文件", 645, 362, 96}, {"移去全部文件", 755, 362, 137}}) {
    const auto& at = control(caption).at();
    EXPECT_EQ(std::make_tuple(at.left, at.top, at.width, at.height), std::make_tuple(left, top, width, 48)) << caption;
  }
  EXPECT_TRUE(control("file_password").masked());
  EXPECT_TRUE(control("file_password_repeat").masked());
  EXPECT_FALSE(control("file_compress").checked());
  EXPECT_TRUE(control("file_compress").enabled());
  control("加密前压缩文件").click();  // its caption ticks it
  EXPECT_TRUE(control("file_compress").checked());
}

TEST_F(FileQueueTest, RowsShowNumberPathSizeAndGuess) {
  write("plan.doc", std::string(1'000'000, 'x'));
  // An empty .nef is still guessed as encrypted by its name and shows "0MB".
  write("plan.doc.nef", "");
  // A path with no file behind it is queued too, with an empty size.
  drop({"plan.doc", "plan.doc.nef", "missing.txt"});
  EXPECT_EQ(column(queue_column::number), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(column(queue_column::path), (std::vector<std::string>{path("plan.doc"), path("plan.doc.nef"), path("missing.txt")}));
  EXPECT_EQ(column(queue_column::size), (std::vector<std::string>{"0.95MB", "0MB", ""}));
  EXPECT_EQ(statuses(), (std::vector<std::string>{"准备加密", "准备解密", "准备加密"}));
  // Each added path is recorded in the set the harness gave the page.
  EXPECT_EQ(queue_paths_, (std::set<std::string>{path("plan.doc"), path("plan.doc.nef"), path("missing.txt")}));
  EXPECT_TRUE(box_texts().empty());
}

TEST_F(FileQueueTest, DuplicatesAreLeftOutWithOneMessagePerWayOfAdding) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "A.txt"}) write(name, "x");
  drop({"a.txt"});
  // A drop of three with one queued: two rows and one message naming the one.
  drop({"b.txt", "a.txt", "c.txt"});
  EXPECT_EQ(column(queue_column::path), (std::vector<std::string>{path("a.txt"), path("b.txt"), path("c.txt")}));
  ASSERT_EQ(boxes_.shown().size(), 1u);
  // A dropped path is followed by "\r\n" in the message.
  EXPECT_EQ(boxes_.shown()[0].text, "如下文件：\r\n" + path("a.txt") + "\r\n已经存在，已被排除！");
  EXPECT_EQ(boxes_.shown()[0].icon, Icon::information);

  // The dialog: its filter, and the path in the message without a line break after it.
  dialogs_.choose_next(path("b.txt"));
  control("添加文件").click();
  ASSERT_EQ(dialogs_.asked().size(), 1u);
  EXPECT_EQ(dialogs_.asked()[0].filter, "所有文件(*.*)|*.*");
  EXPECT_EQ(dialogs_.asked()[0].kind, ui::DialogKind::open_one);
  EXPECT_EQ(box_texts().back(), "如下文件：\r\n" + path("b.txt") + "已经存在，已被排除！");
  dialogs_.cancel_next();
  control("添加文件").click();

  // The command line: silently. Letter case makes another path.
  boxes_.clear();
  // c.txt is already queued and A.txt comes twice: one row is added, and no box is shown.
  page_->add_command_line({path("c.txt"), path("A.txt"), path("A.txt")});
  EXPECT_TRUE(box_texts().empty());
  EXPECT_EQ(list().row_count(), 4);
  EXPECT_EQ(list().cell(3, queue_column::path), path("A.txt"));
  page_->add_command_line({""});
  page_->add_dropped("\r\n");
  EXPECT_EQ(list().row_count(), 4) << "empty paths name no file";
}

TEST_F(FileQueueTest, TheDialogCountsTheOlderNamingAsEncrypted) {
  write("plan_加密.doc.bak", "x");
  dialogs_.choose_next(path("plan_加密.doc.bak"));
  control("添加文件").click();
  // The same marker from the command line leaves the row ready to encrypt; this file need not
  // exist.
  page_->add_command_line({path("other_加密.doc.bak")});
  EXPECT_EQ(statuses(), (std::vector<std::string>{"准备解密", "准备加密"}));
}

TEST_F(FileQueueTest, RemovingRowsRenumbersAndFreesTheirPaths) {
  drop({"1", "2", "3", "4"});
  list().select({1, 2});
  control("移去文件").click();  // only the first selected row goes
  EXPECT_EQ(column(queue_column::path), (std::vector<std::string>{path("1"), path("3"), path("4")}));
  EXPECT_EQ(column(queue_column::number), (std::vector<std::string>{"1", "2", "3"}));
  // Its path is freed, so the same file can be added again below.
  EXPECT_EQ(queue_paths_.count(path("2")), 0u);

  list().select({});
  control("移去文件").click();
  // With nothing selected a box asks for a row, and nothing is removed.
  EXPECT_EQ(box_texts(), std::vector<std::string>{"请先选择一行吧..."});
  EXPECT_EQ(list().row_count(), 3);

  drop({"2"});  // free again
  // The re-added row goes to the end and takes the next number.
  EXPECT_EQ(column(queue_column::number), (std::vector<std::string>{"1", "2", "3", "4"}));
  control("移去全部文件").click();
  EXPECT_EQ(list().row_count(), 0);
  EXPECT_TRUE(queue_paths_.empty());
}

TEST_F(FileQueueTest, TheContextMenu) {
  drop({"1", "2", "3"});
  // A right click on the list shows the menu by its name.
  list().right_click();
  EXPECT_EQ(window().menu_shown(), "表格右键菜单");
  list().select({0});
  // The menu's delete removes the selected first row.
  window().click_menu("表格右键菜单", "删除文件");
  EXPECT_EQ(column(queue_column::path), (std::vector<std::string>{path("2"), path("3")}));
  dialogs_.choose_next(path("4"));
  // The menu's add goes through the same dialog; "4" is queued although no file exists for it.
  window().click_menu("表格右键菜单", "添加文件");
  EXPECT_EQ(list().row_count(), 3);
  window().click_menu("表格右键菜单", "全部删除");
  EXPECT_EQ(list().row_count(), 0);
  EXPECT_TRUE(queue_paths_.empty());
}

TEST_F(FileQueueTest, TenThousandDroppedFilesReachTheListInOneGo) {
  std::vector<std::string> names;
  for (int i = 0; i < 10'000; ++i) names.push_back("f" + std::to_string(i));
  drop(names);
  EXPECT_EQ(list().row_count(), 10'000);
  EXPECT_EQ(list().cell(9'999, queue_column::number), "10000");
  list().select({0});
  control("移去文件").click();
  // After the first row goes, the rows are renumbered from 1, so the last one, now at index 9,998,
  // reads 9999.
  EXPECT_EQ(list().cell(9'998, queue_column::number), "9999");
}

TEST_F(FileQueueTest, ShowPasswordShowsBothBoxes) {
  // Clicking the caption ticks the box named file_show_password and unmasks both password boxes;
  // clicking the box again masks both.
  control("显示密码").click();
  EXPECT_TRUE(control("file_show_password").checked());
  EXPECT_FALSE(control("file_password").masked());
  EXPECT_FALSE(control("file_password_repeat").masked());
  control("file_show_password").click();
  EXPECT_TRUE(control("file_password").masked());
  EXPECT_TRUE(control("file_password_repeat").masked());
}

}  // namespace
}  // namespace quillet::pages
