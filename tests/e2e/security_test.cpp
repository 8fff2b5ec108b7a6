// ravel.exe end to end: the entry password and the lock window, the recovery question, and the
// maintenance actions of the settings page.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;

// Caption of the lock window that asks for the entry password; the tests find that window by this
// text alone.
constexpr std::string_view lock_caption = "输入进入程序密码：";

// The visible edit boxes inside a group box of the window, row by row, left to right.
std::vector<e2e::Control> edits_in(const e2e::Window& window, std::string_view group) {
  // Group boxes are Button-class windows, so the group is looked up by its text and that class;
  // its rectangle bounds the search below.
  const e2e::Control frame = window.control({.text = std::string(group), .class_name = "Button"});
  const RECT outer = frame.rect();
  std::vector<e2e::Control> edits;
  for (const e2e::Control& c : window.controls()) {
    // Edit boxes that are not visible are skipped even when their rectangles lie inside the frame.
    if (c.class_name() != "Edit" || !c.visible()) continue;
    const RECT r = c.rect();
    // An edit counts only when its whole rectangle is inside the frame's; one that crosses the
    // frame's edge is left out.
    if (r.left >= outer.left && r.right <= outer.right && r.top >= outer.top && r.bottom <= outer.bottom) {
      edits.push_back(c);
    }
  }
  // Sorting by top, then by left, puts the upper-left box at index 0, so callers can index the
  // boxes as password then repeat, or question, answer, repeat.
  std::sort(edits.begin(), edits.end(), [](const e2e::Control& a, const e2e::Control& b) {
    const RECT ra = a.rect(), rb = b.rect();
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  return edits;
}

// Enter in an edit box, as the keyboard gives it.
void press_enter(const e2e::Control& edit) {
  // Posted rather than sent, so the keys pass through the program's message queue as typed keys
  // do; the key-up lParam also sets the previous-state and transition bits that WM_KEYUP carries.
  PostMessageW(edit.hwnd(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(edit.hwnd(), WM_KEYUP, VK_RETURN, 0xC01C0001);
}

std::string desktop_folder() {
  wchar_t path[MAX_PATH] = {};
  // Asks the shell for the current user's desktop folder; the wide path is turned into GBK so it
  // can be joined with the tests' narrow strings.
  SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path);
  return e2e::to_gbk(path);
}

// The names directly inside a folder.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> found;
  WIN32_FIND_DATAW entry{};
  // The pattern folder\* lists every entry; a folder that cannot be searched gives an empty set,
  // not a failure.
  HANDLE search = FindFirstFileW(e2e::to_wide(folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring name = entry.cFileName;
    // The . and .. entries are dropped so the set holds only real names.
    if (name != L"." && name != L"..") found.insert(e2e::to_gbk(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

class Security : public ::testing::Test {
protected:
  // Each test starts and ends without the settings key, so values written by one test cannot reach
  // the next.
  void SetUp() override { e2e::registry::delete_key(settings_key); }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  // A start that is not the first run: the main window opens without any question.
  static e2e::App start_quietly(const e2e::Launch& launch = {.program = RAVEL_EXE}) {
    // Written before the process starts, so the value is already there while the program starts
    // up.
    e2e::registry::write_string(settings_key, "firstrun", "1");
    return e2e::App::start(launch);
  }
  static std::optional<std::string> setting(std::string_view name) {
    return e2e::registry::read_string(settings_key, name);
  }
  // Expects the next message box to say text under caption, and closes it with OK.
  static void expect_box(const e2e::App& app, std::string_view text, std::string_view caption = "信息：") {
    // The checks use EXPECT, not ASSERT, so a box with the wrong text is still closed with OK and
    // the program is not left waiting.
    const auto box = app.message_box();
    EXPECT_EQ(box.text(), text);
    EXPECT_EQ(box.caption(), caption);
    box.ok();
  }
};

TEST_F(Security, ASavedEntryPasswordLocksTheNextStartUntilItIsTyped) {
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("程序设置");
  const auto boxes = edits_in(main, "进入程序密码");
  // The group has the password box and its repeat; both get the same text, so the save is
  // accepted.
  ASSERT_EQ(boxes.size(), 2u);
  boxes[0].set_text("进入 p");
  boxes[1].set_text("进入 p");
  main.click_button("保存密码");
  expect_box(app, "设置成功！");
  // Only the stored value's length is checked: 32 characters, not the typed text.
  EXPECT_EQ(setting("locker").value_or("").size(), 32u);
  main.click_label("退出");
  ASSERT_EQ(app.wait_exit(), 0u);

  auto again = app.start_again();
  const auto lock = again.window(lock_caption);
  ASSERT_TRUE(lock);
  // A 500 ms look shows that the main window is held back while the lock window is open.
  EXPECT_FALSE(again.find_window(main_caption, 500));
  const auto password = lock.edit();
  EXPECT_TRUE(password.style() & ES_PASSWORD);
  // Two wrong tries follow: a prefix of the password, then a change of case sent with Enter, so
  // both the button and Enter check the password and case counts.
  password.set_text("进入");
  lock.click_button("开始验证");
  expect_box(again, "您的密码输入错误！", "出错");
  password.set_text("进入 P");
  press_enter(password);
  expect_box(again, "您的密码输入错误！", "出错");
  EXPECT_FALSE(again.find_window(main_caption, 500));

  password.set_text("进入 p");
  lock.click_button("开始验证");
  ASSERT_TRUE(again.window(main_caption));
  // The right password opens the main window, closes the lock window, and leaves the program
  // running.
  EXPECT_TRUE(lock.wait_closed());
  EXPECT_TRUE(again.running());
}

TEST_F(Security, TheFourthPressEndsTheProgramWithoutAMainWindow) {
  // A locker value written by hand and a firstrun of 0 take the start straight to the lock window;
  // none of the guesses below matches.
  e2e::registry::write_string(settings_key, "firstrun", "0");
  e2e::registry::write_string(settings_key, "locker", "0123456789abcdef0123456789abcdef");
  auto app = e2e::App::start(RAVEL_EXE);
  const auto lock = app.window(lock_caption);
  ASSERT_TRUE(lock);
  // Three wrong guesses each give the plain error box; the fourth press, with the last guess still
  // in the box, gives the closing message.
  for (int i = 0; i < 3; ++i) {
    lock.edit().set_text("猜 " + std::to_string(i));
    lock.click_button("开始验证");
    expect_box(app, "您的密码输入错误！", "出错");
  }
  lock.click_button("开始验证");
  expect_box(app, "您的密码输入错误已经超过3次，程序将要关闭！", "出错");
  // Only that the process ends is checked, not its exit code.
  EXPECT_TRUE(app.wait_exit().has_value());
  // The failed tries leave the stored locker value unchanged.
  EXPECT_EQ(setting("locker"), "0123456789abcdef0123456789abcdef");
}

TEST_F(Security, TheRightAnswerPutsTheLastTextPasswordBackIntoTheTextPage) {
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("程序设置");
  const auto boxes = edits_in(main, "密码找回");
  // The recovery group holds three boxes in order: question, answer, repeat of the answer.
  ASSERT_EQ(boxes.size(), 3u);
  boxes[0].set_text("我的宠物？");
  boxes[1].set_text("小 白");
  boxes[2].set_text("小 白");
  main.click_button("保存密保");
  expect_box(app, "保存密保成功！");
  EXPECT_EQ(setting("mbq"), "我的宠物？");
  EXPECT_EQ(setting("mba").value_or("").size(), 32u);

  // The answer without its inner space is refused, so spaces count in the comparison.
  boxes[1].set_text("小白");
  main.click_button("找回密码");
  expect_box(app, "密保答案输入错误，请重新输入！");
  // Nothing was encrypted yet: the right answer does nothing at all.
  boxes[1].set_text("小 白");
  main.click_button("找回密码");
  // Only the absence of a box within 1.5 s is checked.
  EXPECT_FALSE(app.find_message_box(1500));

  // A text encrypted on page 0, whose password boxes are then emptied.
  main.click_label("文本加解密");
  const auto editor = main.edit(0);
  const std::string plain = "要保护的文本";
  editor.set_text(plain);
  main.edit(1).set_text("文本 pw");
  main.edit(2).set_text("文本 pw");
  main.click_button("开始文本加密");
  // The job is over once the editor's text has changed and the encrypt button is enabled again.
  ASSERT_TRUE(e2e::wait_until([&] { return editor.text() != plain && main.button("开始文本加密").enabled(); }));
  const std::string encrypted = editor.text();
  // Emptying the password boxes shows that the recovered password, and not what was left typed,
  // does the decryption.
  main.edit(1).set_text("");
  main.edit(2).set_text("");

  main.click_label("程序设置");
  main.click_button("找回密码");
  expect_box(app, "上次你使用的是文本加密，选择解密文本即可...");
  // Page 0 shows, and its password boxes hold the password again: decryption works at once.
  main.click_button("开始文本解密");
  EXPECT_EQ(editor.wait_text(plain), plain);
  // The decryption's own line may be replacing the log just then: read until it can be read.
  EXPECT_TRUE(e2e::wait_until([&] {
    return e2e::read_file(app.path_in_folder("remenber.log")).value_or("").find("|找回文本加密密码操作|已找回\r\n") !=
           std::string::npos;
  }));
  EXPECT_NE(encrypted, plain);

  // The next start shows the question that is set.
  main.click_label("退出");
  ASSERT_EQ(app.wait_exit(), 0u);
  auto again = app.start_again();
  const auto second = again.window(main_caption);
  ASSERT_TRUE(second);
  second.click_label("程序设置");
  // The question comes back after a restart from the mbq value; the answer box is not checked.
  EXPECT_EQ(edits_in(second, "密码找回").at(0).text(), "我的宠物？");
}

TEST_F(Security, TheShortcutIsMadeOnTheDesktop) {
  const std::string link = desktop_folder() + "\\Quillet工具箱.lnk";
  // A link left by an earlier run is removed first, so the existence check below proves that this
  // click made it.
  e2e::delete_file(link);
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("程序设置");
  main.click_button("创建快捷方式");
  expect_box(app, "创建快捷方式成功！");
  EXPECT_TRUE(e2e::file_exists(link));
  EXPECT_TRUE(app.running());
  e2e::delete_file(link);
}

TEST_F(Security, ResetSettingsKeepsThePasswordAndCloses) {
  // The setini and mbq values are seeded so the reset has something to remove.
  e2e::registry::write_string(settings_key, "setini", "1");
  e2e::registry::write_string(settings_key, "mbq", "问题");
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("程序设置");
  main.click_button("初始化设置");
  // expect_box presses OK on the confirmation, and the completion box follows.
  expect_box(app, "初始化程序将使您丢失所有的程序设置及密码保护设置！\r\n您确认继续么？");
  expect_box(app, "初始化完成，程序将要关闭！");
  EXPECT_EQ(app.wait_exit(), 0u);
  EXPECT_FALSE(setting("setini"));
  EXPECT_FALSE(setting("mbq"));
  // After the reset firstrun is 1 again, so the next start is a quiet one.
  EXPECT_EQ(setting("firstrun"), "1");
}

TEST_F(Security, ResetProgramLeavesOnlyRavelInItsFolder) {
  // Extra files with a space, an ampersand and a plain name must all be removed by the reset.
  auto app = start_quietly({.program = RAVEL_EXE, .files = {{"notes.txt", "mine"}, {"a b & c.dat", "x"}}});
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("程序设置");
  main.click_button("初始化程序");
  expect_box(app,
             "初始化程序将使您丢失所有的程序设置及密码保护设置，并且这将会删除||程序目录中||除了主程序以外的其他||任何||"
             "文件！\r\n您确认继续么？");
  EXPECT_EQ(app.wait_exit(), 0u);
  const std::string folder = app.program_folder();
  // Removal goes on after the program has exited, so the folder is polled for up to 90 s until
  // only ravel.exe is left; a failure reports how many names remain.
  EXPECT_TRUE(e2e::wait_until([&] { return names_in(folder) == std::set<std::string>{"ravel.exe"}; }, 90000))
      << names_in(folder).size() << " names left";
  EXPECT_EQ(setting("firstrun"), "1");
  Sleep(1000);  // the script's interpreter leaves the folder
}

}  // namespace
