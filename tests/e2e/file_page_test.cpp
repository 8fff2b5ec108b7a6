// ravel.exe end to end: the file page. Files named on the command line are encrypted into .nef
// and .nez files and decrypted back, with the statuses, the log lines and the remembered password
// checked; the queue's buttons; a job waiting on a message.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;
using e2e::ravel::run_quillet;

// The closing message that run_job expects when a job ends; the wrong-password tests wait for it
// after the error message too.
constexpr std::string_view finished = "所有操作已经完成，请查看状态一栏的提示。";
// Indexes into the queue's columns as the tests read them: column 0 holds the row number, column 2
// the size.
constexpr int path_column = 1;
constexpr int status_column = 3;

using e2e::ravel::marker_path;

// Files whose names GBK cannot hold are made, read and counted through their UTF-16 names.
bool write_wide(const std::wstring& path, std::string_view bytes) {
  // With CREATE_ALWAYS any existing file is replaced, and share mode 0 keeps other handles out
  // while writing. Returns false if the open fails or the write is short; the handle is closed in
  // both cases.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}
// A single ReadFile of at most 256 bytes is enough for the short contents these tests write. The
// "<missing>" and "<unreadable>" results make a failed comparison print a readable value.
std::string read_wide(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[256];
  DWORD read = 0;
  const bool ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(file);
  return ok ? std::string(buffer, read) : "<unreadable>";
}
// Counts only entries without the directory attribute, so subfolders and the "." and ".." entries
// are skipped. A search that finds nothing or fails gives 0.
int count_files(const std::string& folder) {
  int count = 0;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(e2e::to_wide(folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return count;
}

// Wraps each path in double quotes and joins them with single spaces, so a path containing a space
// reaches the program as one argument. For example, {"a b", "c"} becomes "a b" "c" with both parts
// quoted.
std::string quoted(const std::vector<std::string>& paths) {
  std::string line;
  for (const auto& path : paths) line += (line.empty() ? "\"" : " \"") + path + "\"";
  return line;
}

// Some text that compresses, and some bytes that do not.
std::string report_text() {
  std::string text;
  // 4000 lines of near-identical text, which compress well. The .nez test requires the result to
  // be under a quarter of this size.
  for (int i = 0; i < 4000; ++i) text += "第" + std::to_string(i) + "行 of the yearly report\r\n";
  return text;
}
std::string noise() {
  // Produces 300,000 bytes from a fixed-seed linear congruential step, so every call yields the
  // same bytes and a decrypted file can be compared with a fresh call. This size shows in the
  // queue as "0.29MB", since 300000/1048576 ≈ 0.286.
  std::string bytes(300'000, '\0');
  unsigned state = 12345;
  // Each byte comes from the new state shifted right by 16; the char cast keeps the low 8 bits of
  // that value.
  for (char& b : bytes) b = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  return bytes;
}

class FilePage : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts with the settings key deleted and the marker file gone, and then only
    // firstrun is written back.
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(marker_path());
    e2e::registry::write_string(settings_key, "firstrun", "1");
    // If the two sample files cannot be written, the assertions stop the test before the program
    // is started.
    ASSERT_TRUE(e2e::write_file(report_, report_text()));
    ASSERT_TRUE(e2e::write_file(data_, noise()));
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  // Starts the program with these files, which then fill the file page's queue.
  e2e::App start(const std::vector<std::string>& paths) {
    // Only quoted GBK arguments are passed here; tests that need UTF-16 names start the program
    // themselves.
    return e2e::App::start({.program = RAVEL_EXE, .arguments = quoted(paths)});
  }
  // The queue is found by its list view window class.
  static e2e::Control queue(const e2e::Window& main) { return main.by_class("SysListView32"); }

  // Types the password twice, presses "开始加解密" and answers the closing message.
  static void run_job(const e2e::App& app, const e2e::Window& main, const std::string& password) {
    // The same text goes into both edits, so the password and its repetition always match.
    main.edit(0).set_text(password);
    main.edit(1).set_text(password);
    main.click_button("开始加解密");
    // Only the finished text is accepted, so a job that raises another message first fails this
    // check.
    auto box = app.message_box();
    EXPECT_EQ(box.text(), finished);
    box.ok();
  }
  static std::vector<std::string> statuses(const e2e::Window& main) {
    std::vector<std::string> texts;
    const auto list = queue(main);
    // Rows are read top to bottom, so the vector's order is the queue's order.
    for (int row = 0; row < list.list_row_count(); ++row) texts.push_back(list.list_cell(row, status_column));
    return texts;
  }
  static void leave(const e2e::App& app, const e2e::Window& main) {
    main.click_label("退出");
    // Besides checking the exit code, this makes each scope end with the program closed before
    // files are checked.
    EXPECT_EQ(app.wait_exit(), 0u);
  }

  // folder_ is declared before report_ and data_ because members are initialized in declaration
  // order and both paths are built from it.
  e2e::TempFolder folder_;
  const std::string report_ = folder_ / "年度 报告.txt";
  const std::string data_ = folder_ / "data.bin";
};

TEST_F(FilePage, EncryptsFilesFromTheCommandLineAndDecryptsThemBack) {
  // A password containing non-ASCII characters and a space.
  const std::string password = "密码 pw";
  {
    auto app = start({report_, data_});
    const auto main = app.window(main_caption);
    ASSERT_TRUE(main);
    const auto list = queue(main);
    // Rows appear after the window does, so the test polls instead of reading at once.
    ASSERT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 2; }));
    EXPECT_EQ(list.list_cell(0, 0), "1");
    EXPECT_EQ(list.list_cell(0, path_column), report_);
    EXPECT_EQ(list.list_cell(1, 2), "0.29MB");
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"准备加密", "准备加密"}));

    run_job(app, main, password);
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"加密成功", "加密成功"}));
    EXPECT_TRUE(main.button("开始加解密").enabled());
    // The log is read from the program's own folder under this exact spelling. Each entry ends in
    // "|path|status\r\n", which is what the searches below match.
    const auto log = e2e::read_file(app.path_in_folder("remenber.log")).value_or("");
    EXPECT_NE(log.find("|" + report_ + "|加密成功\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("|" + data_ + "|加密成功\r\n"), std::string::npos);
    EXPECT_TRUE(log.starts_with("a|"));
    EXPECT_EQ(e2e::registry::read_dword(settings_key, "lasttype"), 2u);
    // The remembered password must start with the "dpapi:" prefix, so a value stored as the plain
    // password fails this check.
    EXPECT_TRUE(e2e::registry::read_string(settings_key, "lastpassword").value_or("").starts_with("dpapi:"));
    leave(app, main);
  }

  // The command-line tool reads what the page wrote.
  e2e::TempFolder elsewhere;
  // The .nef is copied to another folder so the tool's output, r.txt, lands apart from the
  // original. Passing FALSE lets the copy overwrite an existing file.
  ASSERT_TRUE(CopyFileW(e2e::to_wide(report_ + ".nef").c_str(), e2e::to_wide(elsewhere / "r.txt.nef").c_str(), FALSE));
  EXPECT_EQ(run_quillet("decrypt --pass env:PW \"" + (elsewhere / "r.txt.nef") + "\"", password), 0u);
  EXPECT_EQ(e2e::read_file(elsewhere / "r.txt"), report_text());

  // The originals are deleted so that the final comparisons can only pass if decryption recreated
  // them.
  ASSERT_TRUE(e2e::delete_file(report_));
  ASSERT_TRUE(e2e::delete_file(data_));
  {
    auto app = start({report_ + ".nef", data_ + ".nef"});
    const auto main = app.window(main_caption);
    ASSERT_TRUE(main);
    ASSERT_TRUE(e2e::wait_until([&] { return queue(main).list_row_count() == 2; }));
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"准备解密", "准备解密"}));
    run_job(app, main, password);
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"解密成功", "解密成功"}));
    const auto log = e2e::read_file(app.path_in_folder("remenber.log")).value_or("");
    EXPECT_NE(log.find("|" + report_ + "|解密成功\r\n"), std::string::npos) << log;
    leave(app, main);
  }
  EXPECT_EQ(e2e::read_file(report_), report_text());
  EXPECT_EQ(e2e::read_file(data_), noise());
}

TEST_F(FilePage, NamesGbkCannotHoldAreShownButNeverUsedAndTheirLookAlikesAreLeftAlone) {
  const std::wstring folder = e2e::to_wide(folder_.path());
  const std::wstring yen = folder + L"\\a\u00A5b.txt";   // a¥b.txt
  const std::wstring rot = folder + L"\\r\u0151t.txt";   // rőt.txt
  // A fullwidth yen sign, which is a different character from U+00A5; the test checks that this
  // file is never touched.
  const std::string look_alike = folder_ / "a￥b.txt";    // what a¥b.txt used to become: another file
  ASSERT_TRUE(write_wide(yen, "yen"));
  ASSERT_TRUE(write_wide(rot, "rot"));
  ASSERT_TRUE(e2e::write_file(look_alike, "look-alike"));
  const std::string unsupported = "文件名不受支持";
  {
    // The report goes through the GBK arguments, and the two names GBK cannot hold go through the
    // UTF-16 arguments.
    auto app = e2e::App::start({.program = RAVEL_EXE,
                                .arguments = quoted({report_}),
                                .wide_arguments = L"\"" + yen + L"\" \"" + rot + L"\""});
    const auto main = app.window(main_caption);
    ASSERT_TRUE(main);
    const auto list = queue(main);
    ASSERT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 3; }));
    // Characters GBK cannot hold are shown as '?' in the listed path.
    EXPECT_EQ(list.list_cell(1, path_column), folder_ / "a?b.txt");
    EXPECT_EQ(list.list_cell(2, path_column), folder_ / "r?t.txt");
    EXPECT_EQ(list.list_cell(1, 2), "") << "no size: the name is never used as a path";
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"准备加密", unsupported, unsupported}));
    run_job(app, main, "pw");  // the closing message is the only one
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"加密成功", unsupported, unsupported}));
    const auto log = e2e::read_file(app.path_in_folder("remenber.log")).value_or("");
    EXPECT_NE(log.find("|" + report_ + "|加密成功\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("a?b"), std::string::npos);
    EXPECT_EQ(log.find("a￥b"), std::string::npos);
    leave(app, main);
  }
  EXPECT_EQ(read_wide(yen), "yen");
  EXPECT_EQ(read_wide(rot), "rot");
  EXPECT_EQ(e2e::read_file(look_alike), "look-alike");
  EXPECT_EQ(count_files(folder_.path()), 6) << "the two names, the look-alike, the report with its .nef, data.bin";

  // The command-line tool refuses such a name and does nothing.
  EXPECT_EQ(run_quillet(L"encrypt --pass env:PW \"" + e2e::to_wide(report_) + L"\" \"" + yen + L"\""), 1u);
  EXPECT_EQ(count_files(folder_.path()), 6);
  EXPECT_EQ(e2e::read_file(look_alike), "look-alike");
}

TEST_F(FilePage, CompressesIntoNezFilesAndUnpacksThemBack) {
  // A file at the report's path plus ".zip" checks that compression neither overwrites nor removes
  // such a file.
  const std::string own_zip = report_ + ".zip";
  ASSERT_TRUE(e2e::write_file(own_zip, "the user's own archive"));
  {
    auto app = start({report_, data_});
    const auto main = app.window(main_caption);
    ASSERT_TRUE(main);
    ASSERT_TRUE(e2e::wait_until([&] { return queue(main).list_row_count() == 2; }));
    // This option makes the job write .nez files instead of .nef files.
    main.click_label("加密前压缩文件");
    run_job(app, main, "pw");
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"加密成功", "加密成功"}));
    leave(app, main);
  }
  // Only the report's size is bounded; the noise cannot shrink, so for data.bin the test only
  // requires that the .nez exists.
  EXPECT_LT(e2e::read_file(report_ + ".nez").value_or("").size(), report_text().size() / 4);
  EXPECT_TRUE(e2e::file_exists(data_ + ".nez"));
  EXPECT_EQ(e2e::read_file(own_zip), "the user's own archive");

  ASSERT_TRUE(e2e::delete_file(report_));
  ASSERT_TRUE(e2e::delete_file(data_));
  {
    auto app = start({report_ + ".nez", data_ + ".nez"});
    const auto main = app.window(main_caption);
    ASSERT_TRUE(main);
    ASSERT_TRUE(e2e::wait_until([&] { return queue(main).list_row_count() == 2; }));
    run_job(app, main, "pw");
    EXPECT_EQ(statuses(main), (std::vector<std::string>{"解压成功", "解压成功"}));
    leave(app, main);
  }
  EXPECT_EQ(e2e::read_file(report_), report_text());
  EXPECT_EQ(e2e::read_file(data_), noise());
  EXPECT_EQ(e2e::read_file(own_zip), "the user's own archive");
  // Nothing else is left in the folder: no archive between the steps.
  std::vector<std::string> left;
  // Unlike count_files, this listing includes folders; names starting with '.' are dropped, which
  // removes "." and "..".
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(e2e::to_wide(folder_ / "*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Names are converted to GBK so they compare with the GBK literals below.
      if (entry.cFileName[0] != L'.') left.push_back(e2e::to_gbk(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  // Find order is not guaranteed, so the names are sorted. std::string compares bytes as unsigned
  // char, which puts the GBK names after the ASCII ones, as in the expected list.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"data.bin", "data.bin.nez", "年度 报告.txt", "年度 报告.txt.nez",
                                            "年度 报告.txt.zip"}));
}

TEST_F(FilePage, TheQueueButtonsAndAJobWaitingOnAMessage) {
  // data.bin is encrypted beforehand with a different password, so decrypting it with "pw" fails
  // while the plain report still gets encrypted.
  ASSERT_EQ(run_quillet("encrypt --pass env:PW \"" + data_ + "\"", "another password"), 0u);
  auto app = start({data_ + ".nef", report_});
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  const auto list = queue(main);
  ASSERT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 2; }));

  // A wrong password: the job waits on each message with its button off and its overlay up.
  main.edit(0).set_text("pw");
  main.edit(1).set_text("pw");
  main.click_button("开始加解密");
  auto box = app.message_box();
  EXPECT_EQ(box.text(), "您输入的密码错误！请重新输入或者尝试密码找回！");
  // The button stays disabled while the error message is open.
  EXPECT_FALSE(main.button("开始加解密").enabled());
  const auto overlay = main.find({.text = "加解密操作正在进行，\r\n请等待这个提示自动消失！\r\n\r\n期间程序可能无响应，\r\n请不要尝试关闭程序！",
                                  .class_name = "Static"});
  EXPECT_TRUE(overlay.has_value()) << "the busy overlay shows";
  box.ok();
  // One message for the wrong password, then the closing one.
  box = app.message_box();
  EXPECT_EQ(box.text(), finished);
  box.ok();
  // The failed first row does not stop the second row from being processed.
  EXPECT_EQ(statuses(main), (std::vector<std::string>{"解密失败", "加密成功"}));
  // The button may be re-enabled only after the closing message is dismissed, so the test waits
  // for it.
  EXPECT_TRUE(e2e::wait_until([&] { return main.button("开始加解密").enabled(); }));

  // Removing without a selection asks for one. (The context menu is tried in queue_menu_test.cpp,
  // alone on the display.)
  main.click_button("移去文件");
  box = app.message_box();
  EXPECT_EQ(box.text(), "请先选择一行吧...");
  box.ok();
  // The refusal leaves both rows in the queue.
  EXPECT_EQ(list.list_row_count(), 2);
  leave(app, main);
}

// A row removed while the job waits on its message takes the row's result with it: the next
// file's row shows only that file's own result.
TEST_F(FilePage, ARowRemovedDuringTheJobTakesItsResultWithIt) {
  // Same setup as the previous test: one file that will fail to decrypt and one that will encrypt.
  ASSERT_EQ(run_quillet("encrypt --pass env:PW \"" + data_ + "\"", "another password"), 0u);
  auto app = start({data_ + ".nef", report_});
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  const auto list = queue(main);
  ASSERT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 2; }));

  main.edit(0).set_text("pw");
  main.edit(1).set_text("pw");
  main.click_button("开始加解密");
  auto box = app.message_box();
  EXPECT_EQ(box.text(), "您输入的密码错误！请重新输入或者尝试密码找回！");
  // The removal happens while the wrong-password message is still open.
  list.list_select(0);
  main.click_button("移去文件");
  ASSERT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 1; }));
  box.ok();
  box = app.message_box();
  EXPECT_EQ(box.text(), finished);
  box.ok();
  EXPECT_TRUE(e2e::wait_until([&] { return main.button("开始加解密").enabled(); }));
  // Only the report's row remains, and it shows the report's own success rather than the removed
  // row's failure.
  EXPECT_EQ(list.list_cell(0, path_column), report_);
  EXPECT_EQ(statuses(main), std::vector<std::string>{"加密成功"});
  EXPECT_TRUE(e2e::file_exists(report_ + ".nef"));
  leave(app, main);
}

}  // namespace
