// ravel.exe end to end: the help page, the menu item "关于程序" and the feedback window.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;

constexpr std::string_view feedback_caption = "建议反馈";
// Colour that the selected page label is expected to show.
constexpr COLORREF highlight = RGB(15, 109, 199);

// Exactly 32 characters of digits and upper-case A to F; lower-case hex or any extra whitespace
// fails.
bool is_code(const std::string& text) { return std::regex_match(text, std::regex("[0-9A-F]{32}")); }

class HelpPage : public ::testing::Test {
protected:
  // Each test starts from an emptied settings key holding only firstrun, and TearDown removes the
  // key again.
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::registry::write_string(settings_key, "firstrun", "1");  // no first-run steps
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  // The help page counts as shown while its group box, a Button-class control captioned 程序说明, is
  // visible.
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
  // The about label is found by its whole text, line breaks included.
  EXPECT_TRUE(main.label("Quillet 3.5\r\n\r\nFrom Corvane\r\n\r\nVer 3.5.11.28").visible());
}

TEST_F(HelpPage, DoubleClickOnTheCodeCopiesIt) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  const e2e::Control code_box = main.edit(0);
  ASSERT_TRUE(is_code(code_box.text()));
  // Posted rather than sent, so the test thread does not wait while the program handles the click
  // and opens its box.
  PostMessageW(code_box.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(code_box.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  auto box = app.message_box();
  EXPECT_EQ(box.text(), "识别码已经复制到剪贴板！");
  box.ok();
  std::string copied;
  // OpenClipboard can fail while another window holds the clipboard; copied then stays empty and
  // the comparison below fails.
  if (OpenClipboard(nullptr)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      // The locked block is read as null-terminated UTF-16 and unlocked right after conversion.
      copied = e2e::to_gbk(static_cast<const wchar_t*>(GlobalLock(data)));
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_EQ(copied, code_box.text());
}

TEST_F(HelpPage, TheCatButtonLiesOverThePictureLeavingAStripOfItUncovered) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  // The one button drawn as a picture.
  std::optional<e2e::Control> button;
  // If several owner-drawn buttons existed, the last one in the list would win.
  for (const auto& c : main.controls()) {
    if (c.class_name() == "Button" && (c.style() & BS_TYPEMASK) == BS_OWNERDRAW) button = c;
  }
  ASSERT_TRUE(button);
  const RECT over = button->rect();
  EXPECT_EQ(std::make_pair(over.right - over.left, over.bottom - over.top), std::make_pair(100L, 100L));
  // The picture: a sibling 12 pixels to the left and 2 up, of the same size. The button is
  // above it in the z-order, which is the order in which the system looks for the control under
  // the mouse.
  e2e::Control picture;
  int button_place = -1;
  int picture_place = -1;
  int place = 0;
  // Walks the siblings from the top of the z-order down; place counts the steps, so a smaller
  // place is nearer the top.
  for (HWND c = GetWindow(GetParent(button->hwnd()), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++place) {
    RECT r{};
    GetWindowRect(c, &r);
    if (c == button->hwnd()) button_place = place;
    // A picture at 100,50 to 200,150 matches a button at 112,52 to 212,152.
    if (r.left + 12 == over.left && r.top + 2 == over.top && r.right + 12 == over.right && r.bottom + 2 == over.bottom) {
      picture = e2e::Control(c);
      picture_place = place;
    }
  }
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture.class_name(), "Static");
  // The button must come first, so it is on top where the two overlap.
  EXPECT_LT(button_place, picture_place);

  picture.click_label();
  auto box = app.message_box();
  EXPECT_EQ(box.caption(), "Corvane");
  EXPECT_EQ(box.text(), "是的，记住这只猫！\r\nhttps://quillet.example.org");
  box.ok();
  // The button answers with a box of its own, whose caption differs only in case.
  button->click();
  box = app.message_box();
  EXPECT_EQ(box.caption(), "corvane");
  box.ok();
}

TEST_F(HelpPage, TheGuideLinkOpensTheGuideInTheTextEditor) {
  auto app = e2e::App::start(RAVEL_EXE);
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  main.click_label("文本加解密");
  // Text of the user's own, so the test can see that the guide replaces it.
  main.edit(0).set_text("用户自己的文字");  // page 0 shows: its editor is the first visible edit box
  main.click_label("帮助关于");
  main.click_label("点击阅读说明文件！");
  EXPECT_TRUE(e2e::wait_until([&] { return !help_page_showing(main); }));
  EXPECT_TRUE(main.label("文本加解密").shows_color(highlight));
  const std::string guide = main.edit(0).text();
  // The substring in the message keeps the failure output short.
  EXPECT_TRUE(guide.starts_with("Quillet 3.5.11.28 使用说明\r\n")) << guide.substr(0, 40);
  EXPECT_NE(guide.find("以下是主要功能：\r\n"), std::string::npos);
  EXPECT_FALSE(app.find_message_box(500)) << "the editor is replaced without asking";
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
  // While the feedback window is open, the main window is disabled, as for a modal window.
  EXPECT_TRUE(e2e::wait_until([&] { return !main.enabled(); })) << "modal to the main window";
  const RECT client = feedback.client_rect();
  // Client area size in pixels, measured inside the frame.
  EXPECT_EQ(client.right - client.left, 520);
  EXPECT_EQ(client.bottom - client.top, 370);

  // Name, code, subject and content, in that order.
  EXPECT_EQ(feedback.edit(1).text(), code);
  // The content opens with an empty line before the system description.
  const std::string content = feedback.edit(3).text();
  EXPECT_TRUE(content.starts_with("\r\n来自Microsoft Windows ")) << content;
  EXPECT_TRUE(feedback.button("发 送").visible());

  feedback.click_label("返回");
  // Back closes only the feedback window; the main window is enabled again and the program keeps
  // running.
  EXPECT_TRUE(feedback.wait_closed());
  EXPECT_TRUE(e2e::wait_until([&] { return main.enabled(); }));
  EXPECT_TRUE(app.running());
}

}  // namespace
