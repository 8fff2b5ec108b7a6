// ravel.exe end to end on a full disk: the program runs with a limit on the size of the files it
// writes (see file_size_limit.h), small enough that each kind of output below fills the "disk".
// Every output fails with its message, leaves the file it would replace as it was and no
// temporary file behind, and the log, too large to take one more line, stays as it was.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;
using e2e::ravel::run_quillet;
using e2e::ravel::edit_in;

constexpr std::string_view finished = "所有操作已经完成，请查看状态一栏的提示。";
constexpr std::uint64_t disk = 64 * 1024;  // no file grows beyond this

std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned state = 4242;
  for (char& b : bytes) b = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  return bytes;
}
std::string report(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "第" + std::to_string(i) + "行 of the yearly report\r\n";
  return text;
}
// A log just below the limit, of lines long enough that the log page exports more than fits.
std::string full_log() {
  const std::string head = "a|2016年11月28日|D:\\";
  const std::string tail = "|加密成功\r\n";
  std::string log;
  while (log.size() + 2 * (head.size() + 130 + tail.size()) < disk) log += head + std::string(130, 'x') + tail;
  // Room for less than the shortest line the program writes.
  log += head + std::string(disk - 24 - log.size() - head.size() - tail.size(), 'y') + tail;
  return log;
}

// The names in a folder.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(e2e::to_wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = e2e::to_gbk(found.cFileName);
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Answers the file dialog that is open with path.
void choose_in_dialog(const e2e::App& app, const std::string& path) {
  auto dialog = app.message_box();
  ASSERT_TRUE(dialog);
  dialog.window().edit(0).set_text(path);
  EXPECT_TRUE(dialog.ok());
}

// The text of the next message box, which is answered with OK.
std::string next_message(const e2e::App& app) {
  auto box = app.message_box();
  const std::string text = box ? box.text() : "<no message>";
  if (box) box.ok();
  return text;
}

TEST(FullDisk, EveryOutputFailsCleanlyAndTheLogStaysAsItWas) {
  e2e::registry::delete_key(settings_key);
  e2e::registry::write_string(settings_key, "firstrun", "1");
  e2e::TempFolder folder;
  // To encrypt, plain and compressed: too large to fit either way. To decrypt: an encrypted file
  // too large to fit decrypted, and a compressed one that fits until it is unpacked.
  const std::string plain = noise(100'000);
  ASSERT_TRUE(e2e::write_file(folder / "noise.bin", plain));
  ASSERT_TRUE(e2e::write_file(folder / "noise.bin.nef", "an older encryption"));
  ASSERT_TRUE(e2e::write_file(folder / "noise.bin.nez", "an older compressed encryption"));
  ASSERT_TRUE(e2e::write_file(folder / "other.bin", noise(90'000)));
  ASSERT_EQ(run_quillet("encrypt --pass env:PW \"" + folder / "other.bin" + "\""), 0u);
  ASSERT_TRUE(e2e::write_file(folder / "report.txt", report(200'000)));
  ASSERT_EQ(run_quillet("encrypt --zip --pass env:PW \"" + folder / "report.txt" + "\""), 0u);
  ASSERT_TRUE(e2e::write_file(folder / "other.bin", "an older decryption"));
  ASSERT_TRUE(e2e::write_file(folder / "report.txt", "an older unpacked report"));
  ASSERT_TRUE(CreateDirectoryW(e2e::to_wide(folder / "out").c_str(), nullptr));
  ASSERT_TRUE(e2e::write_file(folder / "out\\noise.bin.1", "an older piece"));
  const auto before = names_in(folder.path());
  const std::string log = full_log();

  auto app = e2e::App::start({.program = RAVEL_EXE,
                              .arguments = "\"" + folder / "noise.bin" + "\" \"" + folder / "other.bin.nef" +
                                           "\" \"" + folder / "report.txt.nez" + "\"",
                              .files = {{"remenber.log", log}},
                              .file_size_limit = disk});
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  std::map<std::string, std::string> contents;
  for (const auto& name : before) {
    if (name != "out") contents[name] = e2e::read_file(folder / name).value_or("<unreadable>");
  }

  // The batch job, compressed and then not: an archive, an encrypted file, a decrypted file and
  // an unpacked file that do not fit.
  const auto queue = main.by_class("SysListView32");
  ASSERT_TRUE(e2e::wait_until([&] { return queue.list_row_count() == 3; }));
  main.edit(0).set_text("pw");
  main.edit(1).set_text("pw");
  for (const bool compress : {true, false}) {
    main.click_label("加密前压缩文件");  // ticked, then not
    main.click_button("开始加解密");
    if (!compress) {
      EXPECT_EQ(next_message(app), "写出加密文件时出错！");
    }
    EXPECT_EQ(next_message(app), "文件损坏了...") << "the unpacking";
    EXPECT_EQ(next_message(app), finished);
    EXPECT_EQ(queue.list_cell(0, 3), compress ? "压缩失败" : "加密失败");
    EXPECT_EQ(queue.list_cell(1, 3), "解密失败");
    EXPECT_EQ(queue.list_cell(2, 3), "解压失败");
  }

  // The text page's save, into a new file (so the dialog asks nothing more).
  main.click_label("文本加解密");
  main.edit(0).set_text(report(100'000));
  main.click_button("保存文件");
  choose_in_dialog(app, folder / "note.txt");
  EXPECT_EQ(next_message(app), "保存文件失败，请检查目标位置是否可以写入！");

  // A split into pieces larger than fits.
  main.click_label("其它功能");
  const std::string_view group = "文件分割及合并(可拖放)";
  edit_in(main, group, 0).set_text(folder / "noise.bin");
  edit_in(main, group, 1).set_text(folder / "out");
  edit_in(main, group, 2).set_text("80");
  main.click_button("开始分割文件");
  EXPECT_EQ(next_message(app), "写入文件数据失败！");

  // The log page's export of a log that nearly fills the disk.
  main.click_label("浏览日志");
  main.click_button("查看日志");
  main.click_button("导出日志到文本");
  choose_in_dialog(app, folder / "log.txt");
  EXPECT_EQ(next_message(app), "导出失败！");

  EXPECT_EQ(names_in(folder.path()), before) << "no temporary file, no partial output, no note.txt or log.txt";
  for (const auto& [name, bytes] : contents) EXPECT_EQ(e2e::read_file(folder / name), bytes) << name;
  EXPECT_EQ(names_in(folder / "out"), std::set<std::string>{"noise.bin.1"});
  EXPECT_EQ(e2e::read_file(folder / "out\\noise.bin.1"), "an older piece");
  EXPECT_EQ(e2e::read_file(app.path_in_folder("remenber.log")), log);

  main.click_label("退出");
  EXPECT_EQ(app.wait_exit(), 0u);
  e2e::registry::delete_key(settings_key);
}

}  // namespace
