// ravel.exe end to end with the keyboard alone: the page keys, Tab through every control of every
// page, Enter, Escape, the arrow keys in an option group, Ctrl+A, the context menu keys, and where
// the focus goes as windows and boxes open and close. The input is real (real_input.h).
#include "driver.h"
#include "ravel_program.h"
#include "real_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using e2e::input::focus_of;
using e2e::input::press;
using e2e::ravel::main_caption;
using e2e::ravel::settings_key;

class Keyboard : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(e2e::ravel::marker_path());
    e2e::registry::write_string(settings_key, "firstrun", "1");
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  // Starts the program and brings its main window to the front.
  e2e::Window start() {
    app_.emplace(e2e::App::start(RAVEL_EXE));
    const auto main = app_->window(main_caption);
    EXPECT_TRUE(main && e2e::input::bring_to_front(main));
    return main;
  }

  std::optional<e2e::App> app_;
};

std::string class_of(HWND hwnd) { return e2e::Control(hwnd).class_name(); }

// The focused tab stop: the combo box for the edit box inside it.
HWND focused_stop(const e2e::Window& window) {
  HWND focus = focus_of(window);
  HWND parent = focus ? GetParent(focus) : nullptr;
  return parent && class_of(parent) == "ComboBox" ? parent : focus;
}

// Waits until the focus moves away from `from`; the control that has it then.
HWND focus_moved(const e2e::Window& window, HWND from) {
  e2e::wait_until([&] { return focused_stop(window) != from; }, 2000);
  return focused_stop(window);
}

// Presses Tab until the focus comes back to where it started; every control it stopped on, in
// order, the first one first.
std::vector<HWND> tab_cycle(const e2e::Window& window) {
  const HWND start = focused_stop(window);
  std::vector<HWND> cycle{start};
  for (int i = 0; i < 60; ++i) {
    press({VK_TAB});
    const HWND next = focus_moved(window, cycle.back());
    if (next == start || next == cycle.back()) break;
    cycle.push_back(next);
  }
  return cycle;
}

// Every control the user can see and reach with Tab in the window now.
std::set<HWND> visible_tab_stops(const e2e::Window& window) {
  std::set<HWND> stops;
  for (const auto& c : window.controls()) {
    if (c.visible() && c.enabled() && (c.style() & WS_TABSTOP)) stops.insert(c.hwnd());
  }
  return stops;
}

std::string describe(const std::vector<HWND>& controls) {
  std::string all;
  for (HWND c : controls) all += e2e::Control(c).describe() + "\n";
  return all;
}

// A button the keyboard reaches has a name to read out, even when it is drawn as a picture.
void expect_named(const std::vector<HWND>& cycle) {
  for (HWND c : cycle) {
    if (class_of(c) == "Button") {
      EXPECT_FALSE(e2e::Control(c).text().empty()) << e2e::Control(c).describe();
    }
  }
}

std::ptrdiff_t position(const std::vector<HWND>& cycle, HWND control) {
  return std::find(cycle.begin(), cycle.end(), control) - cycle.begin();
}

struct PageCase {
  std::string_view marker;       // a button of the page: the page is shown when it is
  std::string_view first_class;  // the class of the control that has the focus when the page opens
  std::vector<std::string_view> boxes_before_start;  // check boxes that Tab reaches before the start button
  std::string_view start;
};

const std::array<PageCase, 6> pages{{
    {"开始文本加密", "Edit", {"显示密码", "本次不计入日志"}, "开始文本加密"},
    {"开始加解密", "Edit", {"显示密码", "本次不计入日志", "加密前压缩文件"}, "开始加解密"},
    {"计算MD5", "Edit", {}, ""},
    {"查看日志", "SysListView32", {}, ""},
    {"保存密码", "Edit", {}, ""},
    {"通过邮件客户端反馈信息", "Edit", {}, ""},
}};

bool page_shown(const e2e::Window& main, int page) {
  const auto marker = std::string(pages[static_cast<std::size_t>(page)].marker);
  return e2e::wait_until([&] { return main.find({.text = marker, .class_name = "Button"}).has_value(); }, 3000);
}

// The check box whose caption label reads `caption`: the box lies just left of it.
HWND box_captioned(const e2e::Window& main, std::string_view caption) {
  const RECT label = main.label(caption).rect();
  for (const auto& c : main.controls()) {
    const RECT r = c.rect();
    if (c.visible() && c.class_name() == "Button" && r.right <= label.left && r.right >= label.left - 8 &&
        r.top < label.bottom && r.bottom > label.top) {
      return c.hwnd();
    }
  }
  return nullptr;
}

TEST_F(Keyboard, CtrlTabShowsEveryPageWhoseEveryControlTabReaches) {
  const auto main = start();
  ASSERT_TRUE(page_shown(main, 5));
  for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
    const PageCase& c = pages[static_cast<std::size_t>(page)];
    SCOPED_TRACE(std::string(c.marker));
    press({VK_CONTROL, VK_TAB});
    ASSERT_TRUE(page_shown(main, page)) << "Ctrl+Tab goes on to the next page";
    ASSERT_TRUE(e2e::wait_until([&] { return class_of(focused_stop(main)) == c.first_class; }, 3000))
        << "the page opens with the focus on " << c.first_class << ", not "
        << e2e::Control(focused_stop(main)).describe();

    const std::vector<HWND> cycle = tab_cycle(main);
    const std::set<HWND> reached(cycle.begin(), cycle.end());
    EXPECT_EQ(reached, visible_tab_stops(main)) << "Tab went through\n" << describe(cycle);
    expect_named(cycle);
    if (!c.start.empty()) {
      const auto start_at = position(cycle, main.button(c.start).hwnd());
      for (const auto box : c.boxes_before_start) {
        EXPECT_LT(position(cycle, box_captioned(main, box)), start_at) << box << " comes before " << c.start;
      }
    }
    press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(focus_moved(main, cycle.front()), cycle.back()) << "Shift+Tab goes backwards round the end";
  }
  EXPECT_TRUE(e2e::input::answers(main));
}

TEST_F(Keyboard, ThePageKeysGoToTheirPages) {
  const auto main = start();
  ASSERT_TRUE(page_shown(main, 5));
  struct Case {
    std::initializer_list<WORD> keys;
    int page;
  };
  const Case cases[] = {
      {{VK_CONTROL, VK_NEXT}, 0},          {{VK_CONTROL, VK_NEXT}, 1},  {{VK_CONTROL, VK_PRIOR}, 0},
      {{VK_CONTROL, VK_PRIOR}, 5},         {{VK_CONTROL, VK_SHIFT, VK_TAB}, 4},
      {{VK_MENU, '3'}, 2},                 {{VK_MENU, '1'}, 0},         {{VK_MENU, '6'}, 5},
      {{VK_MENU, 'L'}, 3},                 {{VK_MENU, 'F'}, 1},         {{VK_MENU, 'S'}, 4},
  };
  for (const Case& c : cases) {
    press(c.keys);
    EXPECT_TRUE(page_shown(main, c.page)) << "page " << c.page;
  }
  EXPECT_TRUE(e2e::input::answers(main));
}

TEST_F(Keyboard, EnterStartsTheJobAndTheFocusComesBackAfterItsBox) {
  const auto main = start();
  press({VK_MENU, '2'});
  ASSERT_TRUE(page_shown(main, 1));
  const e2e::Control password = main.edit(0);
  ASSERT_TRUE(e2e::wait_until([&] { return focus_of(main) == password.hwnd(); }, 3000));

  press({VK_RETURN});
  auto box = app_->message_box();
  ASSERT_TRUE(box) << "Enter in the password box presses 开始加解密";
  box.ok();
  EXPECT_TRUE(e2e::wait_until([&] { return focus_of(main) == password.hwnd(); }, 3000))
      << "the focus is back in the password box, not on " << e2e::Control(focus_of(main)).describe();

  // The same after a file dialog: Space on 添加文件 opens it, Escape closes it.
  const HWND add = main.button("添加文件").hwnd();
  for (int i = 0; i < 20 && focus_of(main) != add; ++i) {
    press({VK_TAB});
    focus_moved(main, focus_of(main));
  }
  ASSERT_EQ(focus_of(main), add);
  press({VK_SPACE});
  auto dialog = app_->message_box();
  ASSERT_TRUE(dialog) << "the open dialog";
  EXPECT_TRUE(dialog.cancel());
  EXPECT_TRUE(e2e::wait_until([&] { return focus_of(main) == add; }, 3000))
      << "the focus is back on 添加文件, not on " << e2e::Control(focus_of(main)).describe();
}

// A job's button is disabled while the job runs: the focus it had waits in the window and comes
// back to it afterwards, so that Tab and the other keys go on working without the mouse.
TEST_F(Keyboard, TheFocusComesBackToTheButtonThatStartedAJob) {
  const auto main = start();
  press({VK_MENU, '1'});
  ASSERT_TRUE(page_shown(main, 0));
  const e2e::Control editor = main.edit(0);
  editor.set_text("a text to encrypt");
  main.edit(1).set_text("pw");
  main.edit(2).set_text("pw");
  const e2e::Control button = main.button("开始文本加密");
  for (int i = 0; i < 20 && focus_of(main) != button.hwnd(); ++i) {
    press({VK_TAB});
    focus_moved(main, focus_of(main));
  }
  ASSERT_EQ(focus_of(main), button.hwnd());

  press({VK_RETURN});
  ASSERT_TRUE(e2e::wait_until([&] { return editor.text() != "a text to encrypt" && button.enabled(); }))
      << "Enter on the focused button starts the job";
  EXPECT_TRUE(e2e::wait_until([&] { return focus_of(main) == button.hwnd(); }, 3000))
      << "the focus is back on the button, not on " << e2e::Control(focus_of(main)).describe();
  press({VK_TAB});
  const HWND next = focus_moved(main, button.hwnd());
  EXPECT_NE(next, button.hwnd()) << "Tab moves on";
  EXPECT_NE(next, nullptr);
}

TEST_F(Keyboard, TheEditorLetsTabGoAndCtrlASelectsAll) {
  const auto main = start();
  press({VK_MENU, 'T'});
  ASSERT_TRUE(page_shown(main, 0));
  const HWND editor = focus_of(main);
  ASSERT_EQ(class_of(editor), "Edit");
  e2e::input::type(L"abc");
  ASSERT_EQ(e2e::Control(editor).wait_text("abc"), "abc");
  press({VK_CONTROL, 'A'});
  EXPECT_TRUE(e2e::wait_until([&] { return SendMessageW(editor, EM_GETSEL, 0, 0) == MAKELRESULT(0, 3); }, 3000))
      << "Ctrl+A selects the whole text";
  press({VK_TAB});
  EXPECT_NE(focus_moved(main, editor), editor) << "Tab leaves the editor";
  EXPECT_EQ(e2e::Control(editor).text(), "abc") << "and types no tab into it";
  press({VK_SHIFT, VK_TAB});
  EXPECT_EQ(focus_moved(main, focus_of(main)), editor);
  press({VK_ESCAPE});
  Sleep(300);
  EXPECT_TRUE(e2e::Control(editor).visible()) << "Escape leaves the page as it is";
  EXPECT_TRUE(main.visible());
}

TEST_F(Keyboard, ArrowKeysMoveWithinTheOptionGroup) {
  const auto main = start();
  press({VK_MENU, '4'});
  ASSERT_TRUE(page_shown(main, 3));
  std::vector<HWND> options;
  for (const auto& c : main.controls()) {
    if (c.visible() && c.class_name() == "Button" && (c.style() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
      options.push_back(c.hwnd());
    }
  }
  ASSERT_EQ(options.size(), 5u);
  for (int i = 0; i < 10 && focus_of(main) != options[0]; ++i) {
    press({VK_TAB});
    focus_moved(main, focus_of(main));
  }
  ASSERT_EQ(focus_of(main), options[0]);
  EXPECT_TRUE(GetWindowLongW(options[0], GWL_STYLE) & WS_GROUP) << "the group is marked";
  press({VK_DOWN});
  EXPECT_EQ(focus_moved(main, options[0]), options[1]);
  EXPECT_TRUE(e2e::Control(options[1]).checked()) << "the arrow selects the option it moves to";
  press({VK_UP});
  press({VK_UP});
  EXPECT_TRUE(e2e::wait_until([&] { return focus_of(main) == options[4]; }, 3000)) << "round the end of the group";
}

TEST_F(Keyboard, EveryActionHasItsKey) {
  const auto main = start();
  const auto tab_to = [&](HWND target) {
    for (int i = 0; i < 60 && focus_of(main) != target; ++i) {
      press({VK_TAB});
      focus_moved(main, focus_of(main));
    }
    return focus_of(main) == target;
  };

  // The queue's context menu, from Shift+F10 and from the Menu key.
  press({VK_MENU, '2'});
  ASSERT_TRUE(page_shown(main, 1));
  const auto list = main.by_class("SysListView32");
  ASSERT_TRUE(tab_to(list.hwnd()));
  for (const std::initializer_list<WORD> keys : {std::initializer_list<WORD>{VK_SHIFT, VK_F10}, {VK_APPS}}) {
    press(keys);
    auto menu = app_->popup_menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu.dismiss());
  }

  // The menu behind the title.
  ASSERT_TRUE(tab_to(main.label("Quillet").hwnd()));
  press({VK_RETURN});
  auto about = app_->popup_menu();
  ASSERT_TRUE(about);
  EXPECT_TRUE(about.dismiss());

  // The link to the user guide fills the editor and shows its page.
  press({VK_MENU, '6'});
  ASSERT_TRUE(page_shown(main, 5));
  ASSERT_TRUE(tab_to(main.label("点击阅读说明文件！").hwnd()));
  press({VK_RETURN});
  ASSERT_TRUE(page_shown(main, 0));
  EXPECT_GT(main.by_class("Edit").text().size(), 1000u);

  // A caption label frames itself while its check box has the focus.
  press({VK_MENU, '2'});
  ASSERT_TRUE(page_shown(main, 1));
  const auto compress_label = main.label("加密前压缩文件");
  const e2e::ScreenCapture unfocused = e2e::capture_screen(compress_label.rect());
  ASSERT_TRUE(tab_to(box_captioned(main, "加密前压缩文件")));
  EXPECT_TRUE(e2e::wait_until(
      [&] { return e2e::capture_screen(compress_label.rect()).differences(unfocused) > 0; }, 3000))
      << "no focus mark on the label";

  // 最小化 and 退出.
  ASSERT_TRUE(tab_to(main.label("最小化").hwnd()));
  press({VK_RETURN});
  EXPECT_TRUE(e2e::wait_until([&] { return IsIconic(main.hwnd()) != 0; }, 3000));
  ShowWindow(main.hwnd(), SW_RESTORE);
  ASSERT_TRUE(e2e::input::bring_to_front(main));
  ASSERT_TRUE(tab_to(main.label("退出").hwnd()));
  press({VK_SPACE});
  EXPECT_EQ(app_->wait_exit(), 0u);
}

TEST_F(Keyboard, TheFeedbackWindowOpensAtItsFirstBoxAndEscapeGoesBack) {
  const auto main = start();
  ASSERT_TRUE(page_shown(main, 5));
  const HWND mail = main.button("通过邮件客户端反馈信息").hwnd();
  for (int i = 0; i < 30 && focus_of(main) != mail; ++i) {
    press({VK_TAB});
    focus_moved(main, focus_of(main));
  }
  ASSERT_EQ(focus_of(main), mail);
  press({VK_RETURN});
  const auto feedback = app_->window("建议反馈");
  ASSERT_TRUE(feedback);
  const e2e::Control name = feedback.edit(0);
  EXPECT_TRUE(e2e::wait_until([&] { return focus_of(feedback) == name.hwnd(); }, 3000));
  const std::vector<HWND> cycle = tab_cycle(feedback);
  const std::set<HWND> reached(cycle.begin(), cycle.end());
  EXPECT_EQ(reached, visible_tab_stops(feedback)) << "Tab went through\n" << describe(cycle);
  EXPECT_TRUE(reached.count(feedback.label("返回").hwnd()));

  const e2e::Control content = feedback.edit(3);
  for (int i = 0; i < 10 && focus_of(feedback) != content.hwnd(); ++i) {
    press({VK_TAB});
    focus_moved(feedback, focus_of(feedback));
  }
  ASSERT_EQ(focus_of(feedback), content.hwnd());
  press({VK_CONTROL, VK_END});
  press({VK_CONTROL, VK_TAB});
  EXPECT_TRUE(e2e::wait_until([&] { return content.text().ends_with("\t"); }, 3000))
      << "Ctrl+Tab types a tab into the content box";
  EXPECT_EQ(focus_of(feedback), content.hwnd());
  press({VK_ESCAPE});
  EXPECT_TRUE(feedback.wait_closed()) << "Escape, even in the content box, closes the window";
  EXPECT_TRUE(e2e::wait_until([&] { return focus_of(main) == mail; }, 3000)) << "the focus is back on the button";
  main.click_label("退出");
  EXPECT_EQ(app_->wait_exit(), 0u);
}

TEST_F(Keyboard, TheLockWindowEmptiesItsBoxAfterAWrongPasswordAndEscapeLeaves) {
  e2e::registry::write_string(settings_key, "locker", "0123456789abcdef0123456789abcdef");
  app_.emplace(e2e::App::start(RAVEL_EXE));
  const auto lock = app_->window("输入进入程序密码：");
  ASSERT_TRUE(lock && e2e::input::bring_to_front(lock));
  const e2e::Control box = lock.edit(0);
  ASSERT_TRUE(e2e::wait_until([&] { return focus_of(lock) == box.hwnd(); }, 3000)) << "the box has the focus";
  const std::vector<HWND> cycle = tab_cycle(lock);
  EXPECT_EQ(std::set<HWND>(cycle.begin(), cycle.end()), visible_tab_stops(lock));
  EXPECT_EQ(focused_stop(lock), box.hwnd());

  e2e::input::type(L"wrong");
  ASSERT_EQ(box.wait_text("wrong"), "wrong");
  press({VK_RETURN});
  auto wrong = app_->message_box();
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong.text(), "您的密码输入错误！");
  wrong.ok();
  EXPECT_TRUE(e2e::wait_until([&] { return focus_of(lock) == box.hwnd(); }, 3000)) << "the box has the focus again";
  EXPECT_EQ(box.text(), "") << "and is empty";

  press({VK_ESCAPE});
  EXPECT_TRUE(lock.wait_closed());
  EXPECT_FALSE(app_->find_window(main_caption, 1000)) << "Escape leaves as 退出 does, without the main window";
  EXPECT_EQ(app_->wait_exit(), 0u);
}

}  // namespace
