// ravel.exe end to end: start-up, the main window's pages, the single-instance rule, leaving.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;

// The colour a page label shows while highlighted. A label counts as highlighted when this exact
// value is among the colours it shows, so highlighted() and the shows_color checks both depend on
// it.
constexpr COLORREF highlight = RGB(15, 109, 199);

// Labels in page order. The index here is the page number that visible_page returns and that
// page_groups is read by, so both arrays must keep the same order.
constexpr std::array<std::string_view, 6> page_labels = {"文本加解密", "文件加解密", "其它功能",
                                                         "浏览日志",   "程序设置",   "帮助关于"};
// A group box that only its page holds; pages 0 and 1 have none yet.
constexpr std::array<std::string_view, 6> page_groups = {"", "", "取MD5值(支持拖放文件)", "查看选项", "常规设置",
                                                         "程序说明"};

// The user guide opened by the first start runs in a program of its own; it is closed here.
void close_guide_viewers() {
  // EnumWindows goes over every top-level window on the desktop, not only those of ravel.exe, so
  // any window whose caption begins with readme.txt gets closed.
  EnumWindows(
      [](HWND hwnd, LPARAM) -> BOOL {
        wchar_t caption[256] = {};
        // Reads at most 255 characters, which leaves room for the terminating zero. A longer
        // caption is cut, but its start can still match.
        GetWindowTextW(hwnd, caption, 255);
        // PostMessageW does not wait for the window to handle WM_CLOSE, so a slow viewer cannot
        // hold up the enumeration or TearDown.
        if (std::wstring_view(caption).starts_with(L"readme.txt")) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
      },
      0);
}

using e2e::ravel::marker_path;

class Ravel : public ::testing::Test {
protected:
  // Each case begins with no stored settings and no single-instance marker. A start is therefore a
  // first run unless the case writes settings itself.
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(marker_path());
  }
  void TearDown() override {
    close_guide_viewers();
    e2e::registry::delete_key(settings_key);
  }

  // A start that is not the first run: the main window opens without any question.
  e2e::App start_quietly(const e2e::Launch& launch = {.program = RAVEL_EXE}) {
    // With firstrun stored as "1", the program opens its main window without the greeting box that
    // the first-start case answers.
    e2e::registry::write_string(settings_key, "firstrun", "1");
    return e2e::App::start(launch);
  }

  // Gets every colour the label shows and looks for highlight among them, so one highlighted pixel
  // anywhere on the label is enough.
  static bool highlighted(const e2e::Control& label) {
    const auto shown = label.colors();
    return std::find(shown.begin(), shown.end(), highlight) != shown.end();
  }
  // Waits a moment for a repaint that takes the highlight away.
  static bool plain(const e2e::Control& label) {
    // The highlight of a label chosen earlier goes only with a later repaint, so this polls for up
    // to 2000 ms before it reports false.
    return e2e::wait_until([&] { return !highlighted(label); }, 2000);
  }

  static int visible_page(const e2e::Window& main) {
    // Starts at page 2 because pages 0 and 1 have no group box of their own. It returns the first
    // page whose group box exists and is visible, and -1 when none is, which is what pages 0 and 1
    // give.
    for (int page = 2; page < 6; ++page) {
      const auto group = main.find({.text = std::string(page_groups[page]), .class_name = "Button"});
      if (group && group->visible()) return page;
    }
    return -1;
  }
};

TEST_F(Ravel, FirstStartGreetsThenShowsTheHelpPageWithNoLabelHighlighted) {
  auto app = e2e::App::start(RAVEL_EXE);
  auto box = app.message_box();
  EXPECT_EQ(box.text(), "首次运行程序，请务必阅读程序说明！");
  box.ok();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  EXPECT_TRUE(e2e::wait_until([&] { return e2e::file_exists(app.path_in_folder("readme.txt")); }));
  EXPECT_EQ(e2e::registry::read_string(settings_key, "firstrun"), "0");
  // value_or("") turns a missing value into an empty string, so a missing locker fails the size
  // check with 0 instead of throwing.
  EXPECT_EQ(e2e::registry::read_string(settings_key, "locker").value_or("").size(), 32u);
  // On a first start the help page, page 5, is the one shown.
  EXPECT_EQ(visible_page(main), 5);
  for (auto name : page_labels) EXPECT_TRUE(plain(main.label(name))) << name;
  EXPECT_EQ(main.label("识 别 码：").text(), "识 别 码：");
}

TEST_F(Ravel, EachPageLabelShowsItsPageAndHighlightsOnlyItself) {
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  for (int page = 0; page < 6; ++page) {
    main.click_label(page_labels[page]);
    // The clicked label is checked at once, but the others go through plain, which waits for the
    // repaint that clears an earlier highlight.
    EXPECT_TRUE(main.label(page_labels[page]).shows_color(highlight)) << page;
    for (int other = 0; other < 6; ++other) {
      if (other != page) {
        EXPECT_TRUE(plain(main.label(page_labels[other]))) << page << " " << other;
      }
    }
    // For example, page 3 must show its own group box, while pages 0 and 1 must show none of the
    // four, so -1 is expected for them.
    EXPECT_EQ(visible_page(main), page >= 2 ? page : -1) << page;
  }
}

// A second start without files; one with files hands them over (second_start_test.cpp).
TEST_F(Ravel, ASecondInstanceIsTurnedAwayWhileTheFirstRuns) {
  auto first = start_quietly();
  ASSERT_TRUE(first.window(main_caption));
  auto second = first.start_again();
  auto box = second.message_box();
  EXPECT_EQ(box.text(), "本程序的其他窗口已经在运行，为防止加解密过程中出错，此进程将关闭！");
  box.ok();
  // wait_exit yields a value only once the process has ended; the exit code itself is not checked
  // here.
  EXPECT_TRUE(second.wait_exit().has_value()) << "ends when its start-up window closes";
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(first.window(main_caption).visible());
}

TEST_F(Ravel, AStaleMarkerIsTakenOver) {
  // A marker with other contents is already there before the start. The program must still open
  // and rewrite the marker with its own text.
  ASSERT_TRUE(e2e::write_file(marker_path(), "left by a crash"));
  auto app = start_quietly();
  ASSERT_TRUE(app.window(main_caption));
  EXPECT_EQ(e2e::read_file(marker_path()), "temp file");
}

TEST_F(Ravel, TheExitLabelEndsTheProcess) {
  auto app = start_quietly();
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("退出");
  // Leaving by the exit label must end the process with exit code 0.
  EXPECT_EQ(app.wait_exit(), 0u);
}

TEST_F(Ravel, StartedWithAFileShowsTheFilePage) {
  // A quoted path with a space and a double extension is the only argument; no such file is made
  // first.
  auto app = start_quietly({.program = RAVEL_EXE, .arguments = "\"D:\\my docs\\plan.doc.nef\""});
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  EXPECT_TRUE(main.label("文件加解密").shows_color(highlight));
  // The file page has no group box in page_groups, so visible_page gives -1 when the file page is
  // shown.
  EXPECT_EQ(visible_page(main), -1);
}

}  // namespace
