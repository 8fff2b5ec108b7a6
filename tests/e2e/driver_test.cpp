// The driver against the fixture window (fixture_window.cpp), run in its own process under Wine.
#include "driver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace e2e {
namespace {

// The caption the fixture gives its main window; every test finds that window by this text, and
// the driver's report of a missing window lists it next to the window class.
constexpr const char* fixture_caption = "驱动测试窗口";

// Each call starts a separate fixture process, so a test that needs an untouched window and status
// line calls it again rather than reuse an App.
App start_fixture(std::string_view arguments = {}) { return App::start(FIXTURE_WINDOW_EXE, arguments); }

// The driver writes its failure messages in UTF-8, for the logs.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Absolute Linux paths gain the Z: drive and backslashes, paths that already name a drive only
// have their slashes turned, and relative paths keep no drive; spaces and Chinese names pass
// through unchanged.
TEST(E2eDriver, LinuxPathsBecomeWinePaths) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/work/build/ravel.exe", "Z:\\work\\build\\ravel.exe"},
      {"/tmp/带 空格/a.exe", "Z:\\tmp\\带 空格\\a.exe"},
      {"C:\\users\\a.txt", "C:\\users\\a.txt"},
      {"C:/users/a.txt", "C:\\users\\a.txt"},
      {"sub/a.txt", "sub\\a.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(windows_path(c.path), c.expected) << c.path;
  // A round trip from GBK to wide text and back must return the same bytes, the escaped byte pair
  // included.
  EXPECT_EQ(to_gbk(to_wide("驱动 \xA1\xA1 abc")), "驱动 \xA1\xA1 abc");
}

TEST(E2eDriver, StartsACopyInAFreshProgramFolderWithItsArguments) {
  std::string folder;
  {
    // The listed files are written into the fresh folder before the program starts, the empty one
    // included, and read back below by name.
    App app = App::start({.program = FIXTURE_WINDOW_EXE,
                          .arguments = "alpha 贝塔",
                          .files = {{"标记.tmp", "x"}, {"empty.txt", ""}}});
    ASSERT_TRUE(app.started());
    folder = app.program_folder();
    // The fixture's own path must not begin with the folder, which shows the copy runs somewhere
    // new rather than beside the built program.
    EXPECT_NE(folder, windows_path(FIXTURE_WINDOW_EXE).substr(0, folder.size()));
    EXPECT_EQ(app.program_path(), folder + "\\e2e_fixture_window.exe");
    ASSERT_TRUE(app.window(fixture_caption));
    // As these checks show, the fixture records its whole argument string in started.txt, spaces
    // and Chinese kept.
    EXPECT_EQ(read_file(app.path_in_folder("started.txt")), "alpha 贝塔");
    EXPECT_EQ(read_file(app.path_in_folder("标记.tmp")), "x");
    EXPECT_EQ(read_file(app.path_in_folder("empty.txt")), "");
    EXPECT_TRUE(app.running());
  }
  // The process was ended and its folder removed with the App.
  EXPECT_FALSE(file_exists(folder));
}

TEST(E2eDriver, FindsControlsAndReadsAndSetsThem) {
  App app = start_fixture();
  Window main = app.window(fixture_caption);
  ASSERT_TRUE(main);
  EXPECT_EQ(main.caption(), fixture_caption);

  EXPECT_EQ(main.label("点我").id(), 102);
  EXPECT_EQ(main.button("弹出消息").class_name(), "Button");
  // Controls come in creation order; hidden ones only when asked for.
  EXPECT_EQ(main.controls().size(), 9u);
  // The second argument picks a control by its position among the controls of that class.
  EXPECT_EQ(main.by_class("Static", 1).text(), "透明");
  EXPECT_FALSE(main.find({.text = "隐藏"}));
  // With visible_only cleared the hidden control is returned; find gives an empty result when
  // nothing matches.
  const auto hidden = main.find({.text = "隐藏", .visible_only = false});
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->visible());

  Control edit = main.edit();
  edit.set_text("密码 abc");
  EXPECT_EQ(edit.text(), "密码 abc");
  // The fixture echoes EN_CHANGE into its status line.
  EXPECT_EQ(main.control({.text = "回显:密码 abc"}).class_name(), "Static");

  Control box = main.check_box("记住我");
  EXPECT_FALSE(box.checked());
  box.set_checked(true);
  EXPECT_TRUE(box.checked());
  // A second set_checked(true) leaves the box checked, so it sets the state instead of toggling
  // it; only click toggles.
  box.set_checked(true);
  EXPECT_TRUE(box.checked());
  box.click();
  EXPECT_FALSE(box.checked());
}

TEST(E2eDriver, ClicksLabelsWithAndWithoutNotify) {
  App app = start_fixture();
  Window main = app.window(fixture_caption);
  Control status = main.by_class("Static", 3);
  EXPECT_EQ(status.text(), "就绪");

  Control label = main.label("点我");
  // The label is drawn in one color before the click and repainted in another after it.
  EXPECT_TRUE(label.shows_color(RGB(15, 109, 199)));
  label.click_label();
  EXPECT_EQ(label.text(), "已点击");
  EXPECT_TRUE(label.shows_color(RGB(200, 30, 30)));
  // A static without SS_NOTIFY lets the click through to its parent.
  main.click_label("透明");
  EXPECT_EQ(status.text(), "父窗口点击");
}

TEST(E2eDriver, AnswersAMessageBoxWithEachButton) {
  struct Case {
    int button;
    const char* status;
  };
  // Each answer runs in a new process, so the status line starts unchanged and shows only this
  // press.
  for (const Case& c : {Case{IDOK, "确定"}, Case{IDCANCEL, "取消"}}) {
    App app = start_fixture();
    Window main = app.window(fixture_caption);
    main.click_button("弹出消息");  // returns while the box is up
    MessageBoxWindow box = app.message_box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.caption(), "消息标题");
    EXPECT_EQ(box.text(), "你好，世界");
    EXPECT_EQ(box.buttons(), (std::vector<int>{IDOK, IDCANCEL}));
    // While the box is up its owner is disabled, and it is enabled again once the box is answered.
    EXPECT_TRUE(wait_until([&] { return !main.enabled(); }));
    EXPECT_TRUE(box.press(c.button));
    EXPECT_EQ(main.by_class("Static", 3).wait_text(c.status), c.status);
    EXPECT_TRUE(wait_until([&] { return main.enabled(); }));
  }
}

TEST(E2eDriver, ChoosesAPopupMenuItemByPosition) {
  App app = start_fixture();
  Window main = app.window(fixture_caption);
  Control status = main.by_class("Static", 3);
  // Menu positions count from 0, so position 1 shows "菜单:2"; dismissing the menu without a choice
  // shows "菜单:0".
  for (int position : {1, 0}) {
    main.click_label("菜单");  // returns while the menu is open
    PopupMenu menu = app.popup_menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu.choose(position));
    EXPECT_EQ(status.wait_text("菜单:" + std::to_string(position + 1)), "菜单:" + std::to_string(position + 1));
  }
  main.click_label("菜单");
  EXPECT_TRUE(app.popup_menu().dismiss());
  EXPECT_EQ(status.wait_text("菜单:0"), "菜单:0");
}

TEST(E2eDriver, WaitsForTheExitCode) {
  App app = start_fixture("--exit=3");
  Window main = app.window(fixture_caption);
  // With a 100 ms limit wait_exit returns an empty value while the process still runs; with no
  // limit it waits for the code set by --exit.
  EXPECT_FALSE(app.wait_exit(100));
  main.click_button("退出");
  EXPECT_EQ(app.wait_exit(), 3u);
  EXPECT_TRUE(main.wait_closed());

  App closed = start_fixture("--exit=4");
  // Closing the main window ends the process with the requested code too.
  closed.window(fixture_caption).close();
  EXPECT_EQ(closed.wait_exit(), 4u);
}

TEST(E2eDriver, SecondInstanceSharesTheFolderAndKeepsItsOwnWindows) {
  App first = start_fixture("first");
  Window first_main = first.window(fixture_caption);
  // start_again runs in the first instance's folder, so the second's arguments overwrite
  // started.txt.
  App second = first.start_again("second");
  Window second_main = second.window(fixture_caption);
  ASSERT_TRUE(first_main);
  ASSERT_TRUE(second_main);
  EXPECT_NE(first_main.hwnd(), second_main.hwnd());
  EXPECT_EQ(second.program_folder(), first.program_folder());
  EXPECT_EQ(read_file(first.path_in_folder("started.txt")), "second");
  second_main.click_label("点我");
  // The click changes only the second instance's label; the first keeps its text under the same
  // id.
  EXPECT_EQ(second_main.label("已点击").id(), 102);
  EXPECT_EQ(first_main.label("点我").id(), 102);
}

TEST(E2eDriver, PreparesRegistryValuesTheProgramReads) {
  // The key carries the process id so runs at the same time do not share values.
  const std::string key = "Software\\QuilletE2E\\Driver" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(registry::write_string(key, "Greeting", "你好"));
  ASSERT_TRUE(registry::write_dword(key, "Count", 7));
  EXPECT_EQ(registry::read_string(key, "Greeting"), "你好");
  EXPECT_EQ(registry::read_dword(key, "Count"), 7u);
  // A string value read as a DWORD gives nullopt instead of converting.
  EXPECT_EQ(registry::read_dword(key, "Greeting"), std::nullopt);

  App app = start_fixture("--greeting-from=" + key);
  EXPECT_EQ(app.window(fixture_caption).by_class("Static", 3).text(), "你好");

  EXPECT_TRUE(registry::delete_value(key, "Count"));
  EXPECT_EQ(registry::read_dword(key, "Count"), std::nullopt);
  // Deleting the parent key takes the subkey and its remaining values with it.
  EXPECT_TRUE(registry::delete_key("Software\\QuilletE2E"));
  EXPECT_FALSE(registry::key_exists(key));
  EXPECT_EQ(registry::read_string(key, "Greeting"), std::nullopt);
}

TEST(E2eDriver, WritesReadsAndDeletesFiles) {
  TempFolder folder;
  const std::string path = folder / "数据.bin";
  // The explicit length keeps the embedded NUL, and the high byte and CR LF show the bytes are
  // written without text conversion.
  const std::string bytes("a\0b\xFF\r\n", 6);
  ASSERT_TRUE(write_file(path, bytes));
  EXPECT_EQ(read_file(path), bytes);
  EXPECT_TRUE(delete_file(path));
  EXPECT_FALSE(file_exists(path));
  EXPECT_EQ(read_file(path), std::nullopt);
}

TEST(E2eDriver, AMissingWindowOrControlIsReportedWithWhatIsThere) {
  App app = start_fixture();
  Window main = app.window(fixture_caption);
  // Each 200 ms miss must raise a non-fatal failure whose message holds the given text: the thing
  // sought, then the controls or windows that are there, with class, id and caption.
  EXPECT_NONFATAL_FAILURE(main.button("不存在", 200), utf8(u8"no visible Button \"不存在\" in window"));
  EXPECT_NONFATAL_FAILURE(main.button("不存在", 200), utf8(u8"Static #102 \"点我\""));
  EXPECT_NONFATAL_FAILURE(app.window("别的窗口", 200), utf8(u8"QuilletDriverFixture \"驱动测试窗口\""));
  EXPECT_NONFATAL_FAILURE(app.message_box(200), "no message box");
  // An empty handle does nothing and reads as empty.
  Control none;
  // A default Control has no window; click does nothing and text reads as empty.
  none.click();
  EXPECT_EQ(none.text(), "");
}

}  // namespace
}  // namespace e2e
