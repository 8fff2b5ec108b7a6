// ravel.exe end to end: the help page, the menu item "关于程序" and the feedback window.
#include "driver.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

constexpr std::string_view settings_key = "software\\Tessaly\\ravel";
constexpr std::string_view main_caption = "Hushmark 3";
constexpr std::string_view feedback_caption = "建议反馈";
constexpr COLORREF highlight = RGB(15, 109, 199);

bool is_code(const std::string& text) { return std::regex_match(text, std::regex("[0-9A-F]{32}")); }

class HelpPage : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::registry::write_string(settings_key, "firstrun", "1");  // no first-run steps
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  static bool help_page_showing(const e2e::Window& main) {
    const auto group = main.find({.text = "程序说明", .class_name = "Button"});
    return group && group->visible();
  }
};

TEST_F(HelpPage, ShowsTheIdentificationCodeAndTheAboutText) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  EXPECT_TRUE(help_page_showing(main));
  EXPECT_TRUE(main.label("识 别 码：").visible());
  // The page's one edit box is the code box.
  const std::string code = main.edit(0).text();
  EXPECT_TRUE(is_code(code)) << code;
  EXPECT_TRUE(main.label("Quillet 3.5\r\n\r\nFrom Corvane\r\n\r\nVer 3.5.11.28").visible());
}

TEST_F(HelpPage, AboutProgramInTheMenuSelectsTheHelpPageAndLeavesTheLabels) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("文本加解密");
  ASSERT_TRUE(e2e::wait_until([&] { return !help_page_showing(main); }));
  main.click_label("Quillet");  // the title opens the menu "关于"
  auto menu = app.popup_menu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu.choose(1));
  EXPECT_TRUE(e2e::wait_until([&] { return help_page_showing(main); }));
  EXPECT_TRUE(main.label("文本加解密").shows_color(highlight)) << "the labels stay as they were";
}

TEST_F(HelpPage, TheFeedbackWindowShowsTheCodeAndTheSystemAndClosesWithBack) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  const std::string code = main.edit(0).text();
  main.click_button("通过邮件客户端反馈信息");
  const auto feedback = app.window(feedback_caption);
  ASSERT_TRUE(feedback);
  EXPECT_TRUE(e2e::wait_until([&] { return !main.enabled(); })) << "modal to the main window";
  const RECT client = feedback.client_rect();
  EXPECT_EQ(client.right - client.left, 520);
  EXPECT_EQ(client.bottom - client.top, 370);

  // Name, code, subject and content, in that order.
  EXPECT_EQ(feedback.edit(1).text(), code);
  const std::string content = feedback.edit(3).text();
  EXPECT_TRUE(content.starts_with("\r\n来自Microsoft Windows ")) << content;
  EXPECT_TRUE(feedback.button("发 送").visible());

  feedback.click_label("返回");
  EXPECT_TRUE(feedback.wait_closed());
  EXPECT_TRUE(e2e::wait_until([&] { return main.enabled(); }));
  EXPECT_TRUE(app.running());
}

}  // namespace
