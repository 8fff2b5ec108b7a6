/*
 * Drives the main window through the fake toolkit and checks the page shown, which page labels
 * carry the highlight colour, what the settings store holds and what the fake shell, boxes, file
 * queue and taskbar button recorded. Every test starts from a store with firstrun set to "1", so
 * start opens the main window directly. Tests then click, type, press keys and drop onto the fake
 * window. Page indices line up with the Alt digits and letters, so the page of the log label is 3,
 * settings is 4 and help is 5.
 */
#include "app_harness.h"
#include "crypto/digest.h"
#include "settings/remembered_password.h"
#include "help/addresses.h"
#include "help/user_guide.h"

namespace quillet::app {
namespace {

namespace layout = app::layout;
using Window = ui::FakeWindow;

class MainWindowTest : public AppHarness {
protected:
  void SetUp() override {
    settings_.write_setting("firstrun", "1");  // the main window opens at once, without first-run steps
  }
  // Dereferences without a check. It relies on SetUp's firstrun value so that start has opened a
  // main window.
  MainWindow& main() { return *start().main_window(); }
  // Collects the indices of page labels whose colour equals the theme highlight. Comparing with a
  // one-element vector catches both a missing highlight and a stale one left on a previous label.
  std::vector<int> highlighted(Window& w) {
    std::vector<int> pages;
    for (int i = 0; i < layout::page_count; ++i) {
      if (w.find(layout::pages[static_cast<std::size_t>(i)].label).color() == ui::theme::highlight) pages.push_back(i);
    }
    return pages;
  }
};

// Right after start, the help page shows with no label highlighted, and the 32-character
// identification code is on screen. Every overlay listed in the layout is hidden.
TEST_F(MainWindowTest, OpensOnTheHelpPageWithNoLabelHighlighted) {
  MainWindow& m = main();
  Window& w = main_window();
  EXPECT_TRUE(w.is_open());
  EXPECT_EQ(m.current_page(), layout::help_page);
  EXPECT_TRUE(highlighted(w).empty());
  EXPECT_EQ(w.find("identification_code").text(), state_.identification_code);
  EXPECT_EQ(state_.identification_code.size(), 32u);
  EXPECT_TRUE(w.find("如您在使用中遇到任何问题，欢迎和我联系！").visible());
  for (const auto& o : layout::overlays) EXPECT_FALSE(w.find(o.name).visible()) << o.name;
  // A missing log is made with its one maintenance line.
  EXPECT_EQ(folder_.read("program/remenber.log"), "4|2016年11月28日|创建日志文件|已成功\r\n");
}

// Each click moves the highlight to that label alone. The final menu check holds only because the
// loop ends on the last label, which is the help page's. The menu itself changes no highlight.
TEST_F(MainWindowTest, EachPageLabelShowsItsPageAndIsTheOnlyOneHighlighted) {
  MainWindow& m = main();
  Window& w = main_window();
  for (int i = 0; i < layout::page_count; ++i) {
    w.find(layout::pages[static_cast<std::size_t>(i)].label).click();
    EXPECT_EQ(m.current_page(), i);
    EXPECT_EQ(highlighted(w), std::vector<int>{i});
  }
  w.click_menu("关于", "关于程序");
  EXPECT_EQ(m.current_page(), layout::help_page);
  EXPECT_EQ(highlighted(w), std::vector<int>{layout::help_page}) << "the menu leaves the labels alone";
}

TEST_F(MainWindowTest, ThePageKeysStepRoundThePagesAndHighlightTheirLabels) {
  MainWindow& m = main();
  Window& w = main_window();
  using Key = ui::Shortcut::Key;
  const ui::Shortcut next_tab{.key = Key::tab, .ctrl = true};
  const ui::Shortcut previous_tab{.key = Key::tab, .ctrl = true, .shift = true};
  const ui::Shortcut next_page{.key = Key::page_down, .ctrl = true};
  const ui::Shortcut previous_page{.key = Key::page_up, .ctrl = true};
  const auto alt = [](char c) { return ui::Shortcut{.character = c, .alt = true}; };
  struct Case {
    ui::Shortcut keys;
    int page;
  };
  // Starting from the help page (5): next_tab wraps to 0, next_page gives 1, previous_tab gives 0,
  // and previous_page wraps back to 5. Alt+1 to Alt+6 and Alt+T, F, M, L, S, H each select pages 0
  // to 5.
  const Case cases[] = {
      {next_tab, 0},      {next_page, 1},  {previous_tab, 0}, {previous_page, 5}, {alt('3'), 2}, {alt('1'), 0},
      {alt('6'), 5},      {alt('T'), 0},   {alt('F'), 1},     {alt('M'), 2},      {alt('L'), 3}, {alt('S'), 4},
      {alt('H'), 5},      {alt('2'), 1},   {alt('4'), 3},     {alt('5'), 4},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(w.press(c.keys)) << "page " << c.page;
    EXPECT_EQ(m.current_page(), c.page);
    EXPECT_EQ(highlighted(w), std::vector<int>{c.page}) << "as a click on the page's label";
  }
  // There is no seventh page, so Alt+7 is not taken and press reports false.
  EXPECT_FALSE(w.press(alt('7')));
  for (int i = 0; i < layout::page_count; ++i) {
    const auto& label = w.find(layout::pages[static_cast<std::size_t>(i)].label);
    // The tooltip of label i names key i+1; for example, label 0 names "Alt+1".
    EXPECT_NE(label.spec().tooltip.find("Alt+" + std::to_string(i + 1)), std::string::npos) << "its tooltip names its key";
  }
}

// Each page gets one file drop and one text drop with no target group. Only page 0 takes text,
// page 0 routes files to the text-page handler, and page 1 routes them to the file-page handler.
// Drops on the MD5 and split groups reach their own handlers by target, not by page.
TEST_F(MainWindowTest, DropsReachOnlyThePageShowing) {
  MainWindow& m = main();
  Window& w = main_window();
  std::vector<std::string> text_page, dragged_text, file_page, md5, split;
  m.on_text_page_drop = [&](const std::string& t) { text_page.push_back(t); };
  m.on_text_page_text_drop = [&](const std::string& t) { dragged_text.push_back(t); };
  m.on_file_page_drop = [&](const std::string& t) { file_page.push_back(t); };
  m.on_md5_drop = [&](const std::string& t) { md5.push_back(t); };
  m.on_split_drop = [&](const std::string& t) { split.push_back(t); };

  for (int page = 0; page < layout::page_count; ++page) {
    m.select_page(page, MainWindow::Labels::highlight);
    w.drop_files(nullptr, {"/a/one.txt"});
    w.drop_text("page " + std::to_string(page));
  }
  m.select_page(layout::file_page, MainWindow::Labels::highlight);
  w.drop_files(nullptr, {"/a/x", "/a/y"});
  w.drop_files(&m.group(layout::md5_group), {"/a/big.iso"});
  w.drop_files(&m.group(layout::split_group), {"/a/film.avi"});

  EXPECT_EQ(text_page, std::vector<std::string>{"/a/one.txt"});
  EXPECT_EQ(dragged_text, std::vector<std::string>{"page 0"});
  // A single dropped path arrives bare, while several arrive joined with each path ending in
  // "\r\n".
  EXPECT_EQ(file_page, (std::vector<std::string>{"/a/one.txt", "/a/x\r\n/a/y\r\n"}));
  EXPECT_EQ(md5, std::vector<std::string>{"/a/big.iso"});
  EXPECT_EQ(split, std::vector<std::string>{"/a/film.avi"});
}

// Dragged text replaces the editor's text, and a dropped file replaces it with the file's
// contents. A text drop on another page leaves the editor as it was.
TEST_F(MainWindowTest, TheTextPageTakesThePageZeroDrops) {
  MainWindow& m = main();
  Window& w = main_window();
  folder_.write("note.txt", "文本文件");
  m.select_page(layout::text_page, MainWindow::Labels::highlight);
  w.drop_text("拖放的文本");
  EXPECT_EQ(w.find("text_editor").text(), "拖放的文本");
  w.drop_files(nullptr, {folder_.path("note.txt")});  // the replace question is answered OK
  EXPECT_EQ(w.find("text_editor").text(), "文本文件");
  m.select_page(layout::log_page, MainWindow::Labels::highlight);
  w.drop_text("elsewhere");
  EXPECT_EQ(w.find("text_editor").text(), "文本文件");
}

// The stay-on-top box and its caption label toggle one setting. Clicking the caption turns topmost
// off and also unticks the box. The "Quillet" label opens the about menu.
TEST_F(MainWindowTest, WindowLevelLabels) {
  MainWindow& m = main();
  Window& w = main_window();
  w.find("最小化").click();
  EXPECT_TRUE(w.minimized());
  w.find("stay_on_top").click();
  EXPECT_TRUE(w.topmost());
  w.find(layout::stay_on_top_caption).click();
  EXPECT_FALSE(w.topmost());
  EXPECT_FALSE(w.find("stay_on_top").checked());
  w.find("Quillet").click();
  EXPECT_EQ(w.menu_shown(), "关于");
  w.click_menu("关于", "联系作者");
  EXPECT_EQ(shell_.opened, std::vector<std::string>{"https://quillet.example.org"}) << "no trailing slash";
  w.find("退出").click();
  EXPECT_FALSE(m.is_open());
}

// With neither remember box ticked, closing stores no page and no position. With both ticked, it
// stores the page as text ("3" for the log page) and the left and top as numbers.
TEST_F(MainWindowTest, ClosingSavesPageAndPositionOnlyWhenAsked) {
  main();
  Window& w = main_window();
  w.find("浏览日志").click();
  w.move_to(120, 80);

  w.click_menu("关于", "退出程序");
  EXPECT_FALSE(settings_.raw("exitsavepage"));
  EXPECT_FALSE(settings_.raw("exitsavewindow"));

  // A second window: ticking both boxes stores the page and the position.
  app_.reset();
  main();
  // Takes the newest toolkit window, the one the second start opened.
  Window& w2 = *toolkit_.windows().back();
  w2.find("remember_page").click();
  w2.find("remember_position").click();
  w2.find("浏览日志").click();
  w2.move_to(120, 80);
  w2.find("退出").click();
  EXPECT_EQ(settings_.read_setting_text("exitsavepage"), "3");
  EXPECT_EQ(settings_.read_setting_text("exitsavewindow"), "1");
  EXPECT_EQ(settings_.read_setting_number("exitleft"), 120);
  EXPECT_EQ(settings_.read_setting_number("exittop"), 80);
}

// The help page link switches to the text page and highlights its label. It overwrites the user's
// typed text with the guide and shows no question box.
TEST_F(MainWindowTest, TheHelpPageLinkShowsTheGuideInTheTextPageEditorWithItsLabelHighlighted) {
  MainWindow& m = main();
  Window& w = main_window();
  w.find("程序设置").click();
  w.click_menu("关于", "关于程序");
  w.find("text_editor").type("the user's own text");
  w.find("点击阅读说明文件！").click();
  EXPECT_EQ(m.current_page(), layout::text_page);
  EXPECT_EQ(highlighted(w), std::vector<int>{layout::text_page}) << "and \"帮助关于\" in the normal colour";
  EXPECT_EQ(w.find("text_editor").text(), help::user_guide_text()) << "replaced without asking";
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(MainWindowTest, ContactTheMakerOpensTheWebPageWithoutATrailingSlash) {
  main();
  main_window().click_menu("关于", "联系作者");
  EXPECT_EQ(shell_.opened, std::vector<std::string>{std::string(help::maker_web_page)});
  EXPECT_FALSE(help::maker_web_page.ends_with('/'));
}

// A file on the command line opens the window on the file page with that label highlighted. The
// parsed path is kept in the process state.
TEST_F(MainWindowTest, StartedWithFilesShowsTheFilePage) {
  MainWindow& m = *start("ravel.exe D:\\a.nef").main_window();
  EXPECT_EQ(m.current_page(), layout::file_page);
  EXPECT_EQ(highlighted(main_window()), std::vector<int>{layout::file_page});
  EXPECT_EQ(state_.command_line_files, std::vector<std::string>{"D:\\a.nef"});
}

// The pre-written "1" shows that the reset rewrites the value. The stored "4" is the settings page
// that was showing when the closing steps ran.
TEST_F(MainWindowTest, ResetSettingsStillRemembersThePageWhenAsked) {
  MainWindow& m = main();
  Window& w = main_window();
  w.find("remember_page").click();
  settings_.write_setting("exitsavepage", "1");
  w.find("程序设置").click();
  w.find("初始化设置").click();
  EXPECT_FALSE(m.is_open());
  EXPECT_EQ(settings_.read_setting_text("exitsavepage"), "4") << "the closing steps run after the reset";
}

// mba holds the MD5 hex of the answer "a", so typing "a" passes recovery. Recovery then shows the
// page of the remembered password's kind and fills both of its boxes, while the highlight stays on
// the settings label.
TEST_F(MainWindowTest, RecoveryFillsThePasswordBoxesOfTheLastEncryptionsPage) {
  settings_.write_setting("mbq", "宠物？");
  settings_.write_setting("mba", crypto::md5_hex("a"));
  MainWindow& m = main();
  Window& w = main_window();
  EXPECT_EQ(w.find("recovery_question").text(), "宠物？") << "the stored question shows from the start";
  struct Case {
    settings::PasswordKind kind;
    int page;
    const char* password_box;
    const char* repeat_box;
  };
  // File first, then text: the second round checks that recovery follows the password remembered
  // last, not the first one.
  for (const Case& c : {Case{settings::PasswordKind::file, layout::file_page, "file_password", "file_password_repeat"},
                        Case{settings::PasswordKind::text, layout::text_page, "text_password", "text_repeat"}}) {
    settings::remember_password(services_, c.kind, "上次 p" + std::to_string(c.page));
    w.find("程序设置").click();
    w.find("recovery_answer").type("a");
    w.find("找回密码").click();
    EXPECT_EQ(m.current_page(), c.page);
    EXPECT_EQ(highlighted(w), std::vector<int>{layout::settings_page}) << "the labels stay";
    EXPECT_EQ(w.find(c.password_box).text(), "上次 p" + std::to_string(c.page));
    EXPECT_EQ(w.find(c.repeat_box).text(), "上次 p" + std::to_string(c.page));
  }
}

// The duplicate D:\a.nef on the command line is dropped silently, leaving two rows. The ".nef" row
// starts as ready to decrypt. A later drop that repeats a queued path adds only the new file and
// names the excluded one in a box.
TEST_F(MainWindowTest, CommandLineFilesAndPageOneDropsFillTheFileQueue) {
  start("ravel.exe D:\\a.nef \"D:\\my docs\\b.doc\" D:\\a.nef");
  Window& w = main_window();
  auto& queue = w.find_list("file_queue");
  ASSERT_EQ(queue.row_count(), 2);
  EXPECT_EQ(queue.cell(0, 3), "准备解密");
  EXPECT_EQ(queue.cell(1, 1), "D:\\my docs\\b.doc");
  EXPECT_TRUE(boxes_.shown().empty()) << "duplicates on the command line are skipped quietly";
  w.drop_files(nullptr, {"D:\\c.txt", "D:\\a.nef"});
  EXPECT_EQ(queue.row_count(), 3);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"如下文件：\r\nD:\\a.nef\r\n已经存在，已被排除！"});
  EXPECT_EQ(state_.queue_paths.size(), 3u);
}

// The jobs of the pages show on the window's task bar button: normal while they run, in the error
// state once one meets a failure, and nothing once they have ended.
TEST_F(MainWindowTest, JobsShowOnTheTaskbarButtonWithTheirFailures) {
  const auto program = [&](const std::string& name) { return (root_ / "program" / name).string(); };
  folder_.write("program/plain.txt", std::string(5000, 'p'));
  folder_.write("program/locked.nef", std::string(8, 'x') + std::string(32, '0') + "01");
  MainWindow& m = main();
  Window& w = main_window();
  // Returns a job that empties the queue, drops the given list, types the password twice and
  // starts. dropped is captured by copy because it is a parameter of the outer lambda and ends
  // with that call.
  const auto batch = [&](const std::string& dropped) {
    return [&, dropped] {
      w.find("移去全部文件").click();
      m.on_file_page_drop(dropped);
      w.find("file_password").set_text("batch");
      w.find("file_password_repeat").set_text("batch");
      w.find("开始加解密").click();
    };
  };
  struct Case {
    std::string what;
    std::function<void()> run;
    bool fails;
  } cases[] = {
      {"a batch that encrypts its file", batch(program("plain.txt")), false},
      {"a batch with a file that does not decrypt", batch(program("plain.txt.nef") + "\r\n" + program("locked.nef")),
       true},
      {"the MD5 of a file that is gone",
       [&] {
         m.on_md5_drop(program("gone.txt"));
         w.find("计算MD5").click();
       },
       true},
      {"the MD5 of a file", [&] {
         m.on_md5_drop(program("locked.nef"));
         w.find("计算MD5").click();
       },
       false},
  };
  using State = ui::TaskbarState;
  // The button's history accumulates across all cases.
  const ui::FakeTaskbarButton& button = toolkit_.taskbar_button_of(layout::caption);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries before this count belong to earlier cases. Only the ones added by c.run are checked.
    const std::size_t before = button.shown().size();
    c.run();
    const auto all = button.shown();
    const std::vector<ui::TaskbarShown> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // At least two entries: the normal state at the start and the cleared state at the end.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), (ui::TaskbarShown{State::normal, 0}));
    EXPECT_EQ(shown.back(), (ui::TaskbarShown{State::none, 0}));
    const auto error = std::find_if(shown.begin(), shown.end(), [](auto s) { return s.state == State::error; });
    EXPECT_EQ(error != shown.end(), c.fails);
    EXPECT_TRUE(std::all_of(error, shown.end() - 1, [](auto s) { return s.state == State::error; }))
        << "the error state stays until the job ends";
  }
}

}  // namespace
}  // namespace quillet::app
