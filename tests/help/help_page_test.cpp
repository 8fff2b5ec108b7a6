// The help page and the feedback window over the fake widgets.
#include "help/help_page.h"

#include "help/addresses.h"
#include "help/mail_link.h"
#include "help/user_guide.h"
#include "settings/identification.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

namespace quillet::help {
namespace {

using ui::Icon;

// Builds a fake main window with a stay_on_top check box and a HelpPage linked to both. The link
// lambdas count text-page shows and call replace_editor_text_ at call time, so a test may replace
// that member after construction.
class HelpPageTest : public ::testing::Test {
protected:
  HelpPageTest() {
    ui::ControlSpec box;
    box.kind = ui::Kind::check_box;
    box.name = "stay_on_top";
    // The box exists before the page because HelpPageLinks takes a reference to it. The cast
    // assumes the fake toolkit makes FakeControl objects.
    stay_on_top_ = &static_cast<ui::FakeControl&>(main_->add(box));
    page_ = std::make_unique<HelpPage>(services_, *main_,
                                       HelpPageLinks{*main_, *stay_on_top_, [this] { ++text_page_shown_; },
                                                     [this](std::string_view text) { replace_editor_text_(text); }},
                                       program_code_);
  }

  ui::FakeWindow& main() { return static_cast<ui::FakeWindow&>(*main_); }
  ui::FakeControl& find(std::string_view caption_or_name) { return main().find(caption_or_name); }
  // Looks the window up by caption, so it finds one only after a feedback button has opened it.
  ui::FakeWindow& feedback() { return toolkit_.window(feedback_caption); }
  // The code the page is expected to show, computed from the fake machine's disk and processor
  // facts.
  std::string machine_code() { return settings::identification_code(machine_.disk, machine_.processor); }

  test_support::FakeServices fake_;
  ui::Services& services_ = fake_.services;
  ui::FakeMessageBoxes& boxes_ = fake_.boxes;
  platform::FakeShell& shell_ = fake_.shell;
  platform::FakeMachineFacts& machine_ = fake_.machine;
  platform::FakeClipboard& clipboard_ = fake_.clipboard;
  ui::FakeToolkit& toolkit_ = fake_.toolkit;
  // Declared after toolkit_ so the toolkit exists when this initializer runs; the members depend
  // on this order.
  std::unique_ptr<ui::Window> main_ = toolkit_.create_window({.caption = "Hushmark 3", .width = 951, .height = 521});
  ui::FakeControl* stay_on_top_ = nullptr;
  // Starts as "before" so the feedback test can see the page overwrite the program-wide code.
  std::string program_code_ = "before";
  int text_page_shown_ = 0;
  std::function<void(std::string_view)> replace_editor_text_ = [](std::string_view) {};
  std::unique_ptr<HelpPage> page_;
};

TEST_F(HelpPageTest, TheLinkShowsTheTextPageWithTheGuideInItsEditor) {
  std::string editor = "the user's own text";
  // Takes effect although the page is already built, because the link lambda reads this member
  // each time it is called.
  replace_editor_text_ = [&](std::string_view text) { editor = text; };
  find("点击阅读说明文件！").click();
  EXPECT_EQ(text_page_shown_, 1);
  // No message box shown: the user's text is replaced without a confirmation.
  EXPECT_EQ(editor, user_guide_text()) << "replaced without asking";
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(HelpPageTest, TheAboutTextAndTheUpdateSummary) {
  EXPECT_EQ(find("about").text(), "Quillet 3.5\r\n\r\nFrom Corvane\r\n\r\nVer 3.5.11.28");
  EXPECT_TRUE(find("    更新摘要：\r\n").visible());
  EXPECT_TRUE(find("help_introduction").text().starts_with("    "));
}

TEST_F(HelpPageTest, TheCatSpeaksThroughItsPictureAndTheButtonOverItUnlessKeptOnTop) {
  ui::FakeControl& picture = find("cat_picture");
  ui::FakeControl& button = find("cat_button");
  EXPECT_EQ(picture.kind(), ui::Kind::picture);
  EXPECT_EQ(picture.at().width, 100);
  EXPECT_EQ(picture.at().height, 100);
  // The button is expected 12 right of and 2 below the picture, with the same 100 by 100 size.
  const ui::Rect shifted{picture.at().left + 12, picture.at().top + 2, 100, 100};
  EXPECT_EQ(std::tie(button.at().left, button.at().top, button.at().width, button.at().height),
            std::tie(shifted.left, shifted.top, shifted.width, shifted.height));

  const std::string message = "是的，记住这只猫！\r\n" + std::string(maker_web_page);
  for (const bool kept_on_top : {false, true}) {
    // Cleared each round so the count covers only this round's two clicks.
    boxes_.clear();
    stay_on_top_->set_checked(kept_on_top);
    button.click();
    picture.click();
    const auto shown = boxes_.shown();
    // Unchecked, both the button and the picture show a box; checked, only one box appears.
    ASSERT_EQ(shown.size(), kept_on_top ? 1u : 2u) << kept_on_top;
    if (!kept_on_top) {
      EXPECT_EQ(shown.front().caption, "corvane");
    }
    EXPECT_EQ(shown.back().caption, "Corvane");
    for (const auto& box : shown) {
      EXPECT_EQ(box.text, message);
      EXPECT_EQ(box.icon, Icon::information);
    }
  }
}

TEST_F(HelpPageTest, TheCodeBoxIsReadOnlyAndADoubleClickCopiesTheCode) {
  ui::FakeControl& code = find("identification_code");
  // "*" is shown until a code is given.
  EXPECT_EQ(code.text(), "*");
  page_->show_identification_code("0123456789ABCDEF0123456789ABCDEF");
  EXPECT_TRUE(code.spec().read_only);
  // An x and two backspaces leave the text unchanged, as the copied code below shows.
  code.press_keys("x\b\b");
  code.double_click();
  EXPECT_EQ(clipboard_.content, "0123456789ABCDEF0123456789ABCDEF");
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "识别码已经复制到剪贴板！");
  EXPECT_EQ(boxes_.shown()[0].icon, Icon::information);
}

// The first click shows a hint with no icon before opening the page. With the box checked the
// second click skips the hint, and both opens use the address plus "/".
TEST_F(HelpPageTest, TheWebPageOpensWithATrailingSlashAfterAHintUnlessKeptOnTop) {
  find("通过网页浏览器反馈信息").click();
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "请点开第一篇日志，并在评论区留言！");
  EXPECT_EQ(boxes_.shown()[0].icon, Icon::none);
  stay_on_top_->set_checked(true);
  find("通过网页浏览器反馈信息").click();
  EXPECT_EQ(boxes_.shown().size(), 1u) << "no hint over a window kept on top";
  const std::string page = std::string(maker_web_page) + "/";
  EXPECT_EQ(shell_.opened, (std::vector<std::string>{page, page}));
}

TEST_F(HelpPageTest, TheFeedbackWindowOpensFilledAsAModalRoundedWindowOfTheMainWindow) {
  // Major 10 with build 22631 is at or above 22000, which the system-name table maps to Windows
  // 11.
  machine_.version = {10, 0, 22631};
  find("通过邮件客户端反馈信息").click();
  ui::FakeWindow& w = feedback();
  EXPECT_TRUE(w.is_open());
  EXPECT_TRUE(w.modal());
  EXPECT_EQ(w.spec().owner, main_.get());
  EXPECT_EQ(w.spec().width, 520);
  EXPECT_EQ(w.spec().height, 370);
  EXPECT_EQ(w.spec().corner_ellipse, 5);
  EXPECT_FALSE(w.topmost());
  EXPECT_EQ(w.find("feedback_code").text(), machine_code());
  // The page writes the fresh code into the program-wide string it was given by reference.
  EXPECT_EQ(program_code_, machine_code()) << "it renews the program-wide copy";
  EXPECT_EQ(w.find("feedback_content").text(), "\r\n来自Microsoft Windows 11");
  EXPECT_EQ(w.find("feedback_picture").kind(), ui::Kind::picture);
  EXPECT_TRUE(w.find("感谢您反馈信息，请确认您装有邮件客户端").visible());

  // The back button closes the window.
  w.find("返回").click();
  EXPECT_FALSE(w.is_open());
}

TEST_F(HelpPageTest, AnUnknownSystemLeavesTheNameEmptyAndStayOnTopCarriesOver) {
  // Version 12.0 is not in the table, so the name after the prefix is empty.
  machine_.version = {12, 0, 0};
  stay_on_top_->set_checked(true);
  find("通过邮件客户端反馈信息").click();
  EXPECT_EQ(feedback().find("feedback_content").text(), "\r\n来自");
  EXPECT_TRUE(feedback().topmost());
}

TEST_F(HelpPageTest, SendHandsTheEncodedMailLinkToTheShellAndKeepsTheWindowOpen) {
  find("通过邮件客户端反馈信息").click();
  ui::FakeWindow& first = feedback();
  // The typed texts carry "&", "?", "#" and header-like text. The expected link is built from the
  // same message, so the window must pass the texts through unchanged.
  first.find("feedback_name").type("张三&cc=x@example.com");
  first.find("feedback_subject").type("a&b?c#d");
  first.find("feedback_content").type("第一行\r\n&bcc=y@example.com");
  first.find("发 送").click();
  const FeedbackMessage typed{"张三&cc=x@example.com", machine_code(), "a&b?c#d", "第一行\r\n&bcc=y@example.com"};
  EXPECT_EQ(shell_.opened, std::vector<std::string>{feedback_mail_link(typed)});
  EXPECT_TRUE(first.is_open());

  // The next opening starts afresh.
  first.find("返回").click();
  find("通过邮件客户端反馈信息").click();
  // The toolkit keeps earlier windows, so back() is the one just opened, and its fields start
  // empty.
  EXPECT_EQ(toolkit_.windows().back()->find("feedback_name").text(), "");
  EXPECT_EQ(toolkit_.windows().back()->find("feedback_subject").text(), "");
}

}  // namespace
}  // namespace quillet::help
