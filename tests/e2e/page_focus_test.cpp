// ravel.exe end to end: the keyboard focus follows the page that is shown. Keys typed after a page
// switch never reach a control of a hidden page, and the window keeps answering.
//
// The input here is real (real_input.h).
#include "driver.h"
#include "ravel_program.h"
#include "real_input.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

using e2e::ravel::main_caption;
using e2e::ravel::settings_key;

constexpr std::string_view file_label = "文件加解密";
constexpr std::array<std::string_view, 5> other_labels{"文本加解密", "其它功能", "浏览日志", "程序设置", "帮助关于"};

class PageFocus : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(e2e::ravel::marker_path());
    e2e::registry::write_string(settings_key, "firstrun", "1");
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }
};

using e2e::input::answers;
using e2e::input::click;
using e2e::input::focus_of;

void press(WORD key) { e2e::input::press({key}); }

// The page-area child that holds the control (the control itself for a window-level control).
HWND page_of(const e2e::Window& window, HWND control) {
  while (control && GetParent(control) != window.hwnd()) control = GetParent(control);
  return control;
}

// A control the user can see: visible, with every window above it visible.
bool shown(HWND control) { return control && IsWindowVisible(control); }

// The check box under the caption label "加密前压缩文件": it lies just left of its label.
e2e::Control compress_box(const e2e::Window& main) {
  const RECT label = main.label("加密前压缩文件").rect();
  for (const auto& c : main.controls()) {
    const RECT r = c.rect();
    if (c.visible() && c.class_name() == "Button" && r.right <= label.left && r.right >= label.left - 8 &&
        r.top < label.bottom && r.bottom > label.top) {
      return c;
    }
  }
  ADD_FAILURE() << "no check box beside 加密前压缩文件";
  return {};
}

TEST_F(PageFocus, AKeyAfterLeavingAFocusedCheckBoxsPageLeavesTheWindowAnswering) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  click(main, main.label(file_label));
  const e2e::Control box = compress_box(main);
  ASSERT_TRUE(box);
  click(main, box);
  ASSERT_TRUE(e2e::wait_until([&] { return focus_of(main) == box.hwnd(); })) << "the click gives the box the focus";
  ASSERT_TRUE(e2e::wait_until([&] { return box.checked(); }));

  click(main, main.label("文本加解密"));
  ASSERT_TRUE(e2e::wait_until([&] { return main.find({.text = "开始文本加密", .class_name = "Button"}).has_value(); }));
  press('N');
  Sleep(500);
  ASSERT_TRUE(answers(main)) << "the window stops answering after the key";
  EXPECT_TRUE(shown(focus_of(main))) << "the focus is on a control the user sees";
  EXPECT_TRUE(box.checked()) << "the key did not reach the hidden box";

  main.click_label("退出");
  EXPECT_EQ(app.wait_exit(), 0u);
}

TEST_F(PageFocus, TypingAfterASwitchNeverReachesAnEditBoxOfAHiddenPage) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  for (const std::string_view label : other_labels) {
    SCOPED_TRACE(std::string(label));
    click(main, main.label(file_label));
    ASSERT_TRUE(main.button("开始加解密"));
    const e2e::Control password = main.edit(0);
    ASSERT_TRUE(password);
    click(main, password);
    ASSERT_TRUE(e2e::wait_until([&] { return focus_of(main) == password.hwnd(); }));

    click(main, main.label(label));
    ASSERT_TRUE(e2e::wait_until([&] { return !password.visible(); }));
    press('X');
    Sleep(300);
    ASSERT_TRUE(answers(main));
    EXPECT_EQ(password.text(), "") << "the hidden password box took the key";
    const HWND focus = focus_of(main);
    EXPECT_TRUE(focus == main.hwnd() || shown(focus)) << "the focus is on a control the user sees";
    EXPECT_NE(page_of(main, focus), page_of(main, password.hwnd()));
  }
  main.click_label("退出");
  EXPECT_EQ(app.wait_exit(), 0u);
}

// A page key, then keys pressed by mistake: nothing kept changes. The settings page does not open
// in its log-limit box, the help page's identification code takes no typing, and Enter twice on the
// log page leaves the log as it was.
TEST_F(PageFocus, StrayKeysAfterAPageKeyChangeNothingKept) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  ASSERT_TRUE(e2e::input::bring_to_front(main));
  const std::string log_path = app.path_in_folder("remenber.log");
  const std::optional<std::string> log = e2e::read_file(log_path);
  ASSERT_TRUE(log);
  // Typed keys reach the window once it has answered after them.
  const auto stray_keys = [&] {
    e2e::input::type(L"x7");
    ASSERT_TRUE(answers(main));
  };

  e2e::input::press({VK_MENU, 'S'});
  ASSERT_TRUE(main.button("保存密码"));
  const e2e::Control limit = main.control({.text = "500", .class_name = "Edit"});
  ASSERT_TRUE(limit);
  stray_keys();
  EXPECT_NE(focus_of(main), limit.hwnd()) << "the page opens in its log-limit box";
  EXPECT_EQ(limit.text(), "500");
  EXPECT_EQ(e2e::registry::read_dword(settings_key, "logmax"), 500u);

  e2e::input::press({VK_MENU, '6'});
  ASSERT_TRUE(main.button("通过邮件客户端反馈信息"));
  const e2e::Control code = main.control({.class_name = "Edit"});
  ASSERT_TRUE(code);
  const std::string shown_code = code.text();
  ASSERT_EQ(shown_code.size(), 32u);
  stray_keys();
  EXPECT_EQ(code.text(), shown_code);

  e2e::input::press({VK_MENU, 'L'});
  ASSERT_TRUE(main.button("查看日志"));
  for (int i = 0; i < 2; ++i) {
    press(VK_RETURN);
    ASSERT_TRUE(answers(main));
  }
  EXPECT_FALSE(app.find_message_box(1000)) << "Enter led to a question";
  EXPECT_EQ(e2e::read_file(log_path), log);

  // Typed into on purpose, the log-limit box takes digits only.
  e2e::input::press({VK_MENU, 'S'});
  ASSERT_TRUE(main.button("保存密码"));
  click(main, limit);
  ASSERT_TRUE(e2e::wait_until([&] { return focus_of(main) == limit.hwnd(); }));
  e2e::input::type(L"x");
  ASSERT_TRUE(answers(main));
  EXPECT_EQ(limit.text(), "500");
  EXPECT_EQ(e2e::registry::read_dword(settings_key, "logmax"), 500u);

  main.click_label("退出");
  EXPECT_EQ(app.wait_exit(), 0u);
}

}  // namespace
