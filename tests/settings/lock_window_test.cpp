/*
 * Checks LockWindow through the fake toolkit. The fixture stores the locker value of a known
 * password before showing the window and counts unlock callbacks in unlocked_. try_password types
 * into the box and confirms with either the button or Enter; the message boxes shown record each
 * verdict. The tests cover the right password on the third try, the fourth press closing whatever
 * was typed, showing again after minimising, and the exit label.
 */
#include "settings/lock_window.h"

#include "settings/identification.h"
#include "settings/setting_names.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

namespace quillet::settings {
namespace {

class LockWindowTest : public ::testing::Test {
protected:
  LockWindowTest() {
    // The password is stored before show(), so the window checks against it from the first try.
    fake_.settings.write_setting(names::locker, locker_value("开门 p", current_locker_key(fake_.settings)));
    lock_.show();
  }

  ui::FakeWindow& window() { return fake_.toolkit.window(lock_caption); }
  // Types into the password box and verifies by the button or by Enter.
  void try_password(std::string_view typed, bool enter = false) {
    window().find("lock_password").type(typed);
    if (enter) {
      window().find("lock_password").press_enter();
    } else {
      window().find("开始验证").click();
    }
  }
  std::vector<std::string> texts() { return fake_.boxes.texts(); }

  test_support::FakeServices fake_;
  int unlocked_ = 0;
  // Declared after fake_ and unlocked_, so both exist when the window is built; the callback
  // counts through this.
  LockWindow lock_{fake_.services, [this] { ++unlocked_; }};
};

constexpr std::string_view wrong = "您的密码输入错误！";
constexpr std::string_view used_up = "您的密码输入错误已经超过3次，程序将要关闭！";

TEST_F(LockWindowTest, ShowsItsLabelsAndAMaskedBox) {
  EXPECT_TRUE(window().is_open());
  EXPECT_EQ(window().spec().width, 405);
  EXPECT_EQ(window().spec().height, 220);
  EXPECT_EQ(window().spec().corner_ellipse, 5);
  for (const char* caption : {"Hushmark 3 - 程序锁定", "退出", "您设置了程序安全密码，请输入并验证：",
                              "请不要使用管理员权限运行程序，否则程序将无法进入！", "Corvane", "开始验证"}) {
    EXPECT_NO_THROW((void)window().find(caption)) << caption;
  }
  EXPECT_TRUE(window().find("lock_password").masked());
  EXPECT_EQ(window().find("lock_password").text(), "");
}

TEST_F(LockWindowTest, TheRightPasswordOnTheThirdTryOpens) {
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "button");
    LockWindow lock(fake_.services, [this] { ++unlocked_; });
    lock.show();
    // Each round's new lock opens its own window, taken as the latest one.
    ui::FakeWindow& w = *fake_.toolkit.windows().back();
    // Boxes and the counter are reset so each round sees only its own results.
    fake_.boxes.clear();
    unlocked_ = 0;
    // A missing suffix and a trailing space are both wrong; focusing the button first shows that
    // the box takes focus back after each try.
    for (const char* typed : {"开门", "开门 p "}) {
      w.find("开始验证").focus();
      w.find("lock_password").type(typed);
      enter ? w.find("lock_password").press_enter() : w.find("开始验证").click();
      EXPECT_EQ(w.find("lock_password").text(), "") << "the box is emptied for the next try";
      EXPECT_TRUE(w.find("lock_password").focused());
    }
    EXPECT_TRUE(w.is_open());
    EXPECT_EQ(unlocked_, 0);
    w.find("lock_password").type("开门 p");
    enter ? w.find("lock_password").press_enter() : w.find("开始验证").click();
    EXPECT_EQ(unlocked_, 1);
    EXPECT_FALSE(w.is_open());
    const auto shown = fake_.boxes.shown();
    // Only the two wrong tries show boxes; the right one closes the window without a box.
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
      EXPECT_EQ(box.text, wrong);
      EXPECT_EQ(box.caption, "出错");
      EXPECT_EQ(box.icon, ui::Icon::warning);
    }
  }
}

TEST_F(LockWindowTest, TheFourthPressClosesWhateverWasTyped) {
  try_password("a");
  try_password("b", true);
  try_password("c");
  EXPECT_TRUE(window().is_open());
  // The right password on the fourth press still ends with the used-up box, the window closed and
  // no unlock.
  try_password("开门 p");
  EXPECT_EQ(texts(), (std::vector<std::string>{std::string(wrong), std::string(wrong), std::string(wrong),
                                               std::string(used_up)}));
  EXPECT_EQ(fake_.boxes.shown().back().caption, "出错");
  EXPECT_EQ(fake_.boxes.shown().back().icon, ui::Icon::warning);
  EXPECT_FALSE(window().is_open());
  EXPECT_EQ(unlocked_, 0);
}

TEST_F(LockWindowTest, MinimisingAndShowingAgainGivesNoFreshTries) {
  try_password("a");
  try_password("b");
  window().minimize();
  // The same lock_ keeps its count across minimising and showing again, so this third and fourth
  // try use up the attempts.
  lock_.show();
  try_password("c");
  try_password("开门 p");
  EXPECT_EQ(texts().back(), used_up);
  EXPECT_EQ(unlocked_, 0);
}

TEST_F(LockWindowTest, TheExitLabelGivesUp) {
  window().find("lock_password").type("开门 p");
  // Exit closes without checking the typed password and shows no box.
  window().find("退出").click();
  EXPECT_FALSE(window().is_open());
  EXPECT_EQ(unlocked_, 0);
  EXPECT_TRUE(texts().empty());
}

}  // namespace
}  // namespace quillet::settings
