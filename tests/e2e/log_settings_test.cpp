// ravel.exe end to end: the general settings on the settings page and the log page.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;

// Drives the program through its settings and log pages, checking both what the window shows and
// what it writes to the registry. Each test starts from a settings key and file-class keys that
// have been removed, and marks the start as not the first run so that no question appears. It then
// clicks page labels and boxes, checks the stored values, and often exits and starts again to see
// them restored. The log list is read from outside the program by list_cell, which places a
// request and its text buffer in the program's memory.
constexpr COLORREF highlight = RGB(15, 109, 199);
// Prefix for the file-type keys; clean_registry and the association test append ".nef", ".nez" or
// the class name to it.
constexpr std::string_view classes = "Software\\Classes\\";

// A cell of a list view in another process: the request and the text buffer live in that
// process's memory, where the list can fill them.
std::string list_cell(const e2e::Control& list, int row, int column) {
  DWORD pid = 0;
  GetWindowThreadProcessId(list.hwnd(), &pid);
  // Operation rights cover VirtualAllocEx and VirtualFreeEx, and read and write cover the request
  // and its text; if the open fails, the returned marker matches no expected cell.
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return "<no process>";
  constexpr int chars = 512;
  // One block holds the LVITEMW followed by room for 512 wide characters, so the list writes the
  // text into its own process.
  auto* remote = static_cast<BYTE*>(
      VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  std::wstring text(chars, L'\0');
  if (remote) {
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = chars;
    // This address is valid only in the other process, which is why the text is later read back
    // from item.pszText with ReadProcessMemory.
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    // The row goes in wParam and the column in iSubItem, which was written into the remote item
    // above.
    SendMessageW(list.hwnd(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process, item.pszText, text.data(), chars * sizeof(wchar_t), nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  // Cuts the text at the first null; if the allocation failed the buffer stays zeroed and the
  // result is empty.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return e2e::to_gbk(text);
}

int list_rows(const e2e::Control& list) { return static_cast<int>(SendMessageW(list.hwnd(), LVM_GETITEMCOUNT, 0, 0)); }

class LogAndSettings : public ::testing::Test {
protected:
  void SetUp() override { clean_registry(); }
  void TearDown() override { clean_registry(); }
  // Runs before and after each test, so a setting or file association left by one test cannot
  // change how the next one starts.
  static void clean_registry() {
    e2e::registry::delete_key(settings_key);
    for (const char* key : {".nef", ".nez", "Quillet.EncryptedFile"}) e2e::registry::delete_key(std::string(classes) + key);
  }

  // A start that is not the first run: the main window opens without any question.
  static e2e::App start_quietly(const e2e::Launch& launch = {.program = RAVEL_EXE}) {
    // With firstrun set to "1", the start skips the first-run question.
    e2e::registry::write_string(settings_key, "firstrun", "1");
    return e2e::App::start(launch);
  }
  // Group boxes have the class "Button"; groups of hidden pages exist but are not visible, so both
  // checks are needed.
  static bool group_shown(const e2e::Window& main, std::string_view caption) {
    const auto group = main.find({.text = std::string(caption), .class_name = "Button"});
    return group && group->visible();
  }
};

TEST_F(LogAndSettings, TheRememberedPageOpensAgainAtTheNextStart) {
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("程序设置");
  main.check_box("退出时记录正在使用的选项卡，下次启动时恢复").click();
  EXPECT_TRUE(main.check_box("退出时记录正在使用的选项卡，下次启动时恢复").checked());
  EXPECT_EQ(e2e::registry::read_string(settings_key, "exitsavepage"), std::nullopt) << "stored only at exit";
  main.click_label("浏览日志");
  main.click_label("退出");
  ASSERT_EQ(app.wait_exit(), 0u);
  // The value is written only at exit, and records that the log page was the one shown last.
  EXPECT_EQ(e2e::registry::read_string(settings_key, "exitsavepage"), "3");

  auto again = app.start_again();
  const auto second = again.window(main_caption);
  ASSERT_TRUE(second);
  EXPECT_TRUE(e2e::wait_until([&] { return group_shown(second, "查看选项"); }));
  EXPECT_FALSE(group_shown(second, "常规设置"));
  // The settings page is hidden after the restart, so its controls can be found only with
  // visible_only set to false.
  EXPECT_TRUE(second
                  .control({.text = "退出时记录正在使用的选项卡，下次启动时恢复", .class_name = "Button",
                            .visible_only = false})
                  .checked());
  EXPECT_TRUE(second.find({.text = "500", .class_name = "Edit", .visible_only = false})) << "the log limit";
  EXPECT_FALSE(second.label("浏览日志").shows_color(highlight, 1000)) << "no page label is highlighted";
}

TEST_F(LogAndSettings, TheChosenEncryptionFormatIsKeptAndShownBesideTheStartButtons) {
  constexpr std::string_view compatible = "兼容格式（旧版本可以解密）";
  constexpr std::string_view strong = "强加密（AES-256，推荐）";
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("程序设置");
  EXPECT_TRUE(main.check_box(compatible).checked());
  EXPECT_FALSE(main.check_box(strong).checked());
  main.click_label(strong);
  EXPECT_TRUE(main.check_box(strong).checked());
  EXPECT_FALSE(main.check_box(compatible).checked());
  // The choice is stored the moment it is clicked: "1" here, and "0" after the switch back checked
  // below.
  EXPECT_EQ(e2e::registry::read_string(settings_key, "strongformat"), "1");
  main.click_label("文件加解密");
  EXPECT_TRUE(main.label("加密格式：强加密（AES-256）").visible());
  main.click_label("文本加解密");
  EXPECT_TRUE(main.label("加密格式：强加密（AES-256）").visible());
  main.click_label("退出");
  ASSERT_EQ(app.wait_exit(), 0u);

  auto again = app.start_again();
  const auto second = again.window(main_caption);
  ASSERT_TRUE(second);
  second.click_label("程序设置");
  EXPECT_TRUE(second.check_box(strong).checked());
  second.click_label(compatible);
  EXPECT_FALSE(second.check_box(strong).checked());
  EXPECT_EQ(e2e::registry::read_string(settings_key, "strongformat"), "0");
  second.click_label("文件加解密");
  EXPECT_TRUE(second.label("加密格式：兼容格式").visible());
}

TEST_F(LogAndSettings, WhatTheProgramLogsAppearsOnTheLogPage) {
  // An older log of a thousand lines is already there.
  std::string older;
  // A thousand lines here plus the four settings lines written later gives the 1004 the log page
  // counts.
  for (int i = 0; i < 1000; ++i) older += "a|2016年1月1日|D:\\旧文件" + std::to_string(i) + ".doc|加密成功\r\n";
  auto app = start_quietly({.program = RAVEL_EXE, .files = {{"remenber.log", older}}});
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);

  // Four settings lines: the first box also ties .nef and .nez files to the program while ticked.
  main.click_label("程序设置");
  // Clicking the label ticks the box, which writes the three association keys and sets setini to
  // "1".
  main.click_label("将Quillet与*.nez及*.nef文件进行关联");
  EXPECT_EQ(e2e::registry::read_string(std::string(classes) + ".nef", ""), "Quillet.EncryptedFile");
  EXPECT_EQ(e2e::registry::read_string(std::string(classes) + ".nez", ""), "Quillet.EncryptedFile");
  EXPECT_EQ(e2e::registry::read_string(std::string(classes) + "Quillet.EncryptedFile\\shell\\open\\command", ""),
            "\"" + app.program_path() + "\" \"%1\"");
  EXPECT_EQ(e2e::registry::read_string(settings_key, "setini"), "1");
  main.check_box("启动时自动检查新版本（推荐）").click();
  EXPECT_FALSE(e2e::registry::key_exists(std::string(classes) + ".nef"));
  EXPECT_FALSE(e2e::registry::key_exists(std::string(classes) + "Quillet.EncryptedFile"));
  // Two clicks tick the box and then untick it, so two log lines are written.
  main.click_label("退出时记录窗口位置，下次启动时恢复（不推荐）");
  main.click_label("退出时记录窗口位置，下次启动时恢复（不推荐）");

  main.click_label("浏览日志");
  const auto list = main.by_class("SysListView32");
  ASSERT_TRUE(list);
  EXPECT_EQ(list_rows(list), 0) << "filled only on request";
  main.button("只查看程序设置日志").click();
  main.click_button("查看日志");
  // 1004 lines in the log, more than the 500 the settings allow.
  auto question = app.message_box();
  EXPECT_EQ(question.caption(), "超出限制");
  question.cancel();
  ASSERT_EQ(list_rows(list), 4);
  // Newest lines come first, so row 0 is the second click on the window position box.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"退出时记住窗口位置", "已取消"},
      {"退出时记住窗口位置", "已选中"},
      {"自动检查更新", "已取消"},
      {"自动检查更新", "已开启"},
  };
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(list_cell(list, row, 1), expected[row].first) << row;
    EXPECT_EQ(list_cell(list, row, 2), expected[row].second) << row;
    EXPECT_NE(list_cell(list, row, 0).find("年"), std::string::npos) << row;
  }

  // Every line, with a limit the log fits in.
  main.click_label("程序设置");
  // Setting the text stores the new limit at once, as a DWORD value.
  main.control({.text = "500", .class_name = "Edit"}).set_text("2000");
  EXPECT_EQ(e2e::registry::read_dword(settings_key, "logmax"), 2000u);
  main.click_label("浏览日志");
  main.button("查看全部日志").click();
  main.click_button("查看日志");
  // 1004 fits under 2000, so no question is asked; the rows fill over time, hence the wait.
  EXPECT_TRUE(e2e::wait_until([&] { return list_rows(list) == 1004; }));
  EXPECT_FALSE(app.find_message_box(1000));
  // Row 1003 is the last row and holds the oldest line, i = 999, whose column 1 is the file path.
  EXPECT_EQ(list_cell(list, 1003, 1), "D:\\旧文件999.doc");
}

}  // namespace
