/*
 * Drives the entry-password group on the settings page harness, and the LockAttempts counter on
 * its own fake settings store. The fixture first stores the locker value of the identification
 * code, computed with an empty serial and the fake machine's processor id, so every test starts
 * with no password set. value_of gives the value a password should store under the current locker
 * key. Buttons and labels are found by caption and the two boxes by name; message boxes and log
 * lines are read back from the fakes.
 */
#include "settings/entry_password.h"

#include "settings/entry_password_group.h"
#include "settings/identification.h"
#include "settings/setting_names.h"
#include "settings_page_harness.h"

namespace quillet::settings {
namespace {

using ui::Icon;

class EntryPasswordTest : public SettingsPageHarness {
protected:
  // The base class and the members are initialised before this body runs, so no_password_ already
  // holds its value.
  EntryPasswordTest() { settings_.write_setting(names::locker, no_password_); }

  std::string value_of(std::string_view password) { return locker_value(password, current_locker_key(settings_)); }
  void type(std::string_view password, std::string_view repeat) {
    find("entry_password").type(password);
    find("entry_repeat").type(repeat);
  }
  std::string locker() { return settings_.read_setting_text(names::locker); }

  std::string no_password_ = locker_value(identification_code("", fake_.machine.processor_id()),
                                          current_locker_key(fake_.settings));
  // Declared after no_password_, so the group receives a value that is already computed.
  EntryPasswordGroup group_{services_, log_, page(), no_password_};
};

TEST_F(EntryPasswordTest, SaveNeedsTheSameTextTwice) {
  // Four refusals: both empty, repeat empty, first empty, and a trailing space in the repeat,
  // which shows the texts are compared without trimming.
  const std::pair<std::string, std::string> refused[] = {{"", ""}, {"密码", ""}, {"", "密码"}, {"密码", "密码 "}};
  for (const auto& [password, repeat] : refused) {
    type(password, repeat);
    find("保存密码").click();
  }
  // One identical box per click; the locker and the log stay untouched.
  EXPECT_EQ(texts_and_icons(boxes()),
            std::vector<Box>(4, {"您的密码两次输入不一致或者没有填写完整，请查证！", Icon::information}));
  EXPECT_EQ(locker(), no_password_);
  EXPECT_TRUE(log_lines().empty());

  fake_.boxes.clear();
  type("进入 p", "进入 p");
  find("保存密码").click();
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{{"设置成功！", Icon::information}}));
  EXPECT_EQ(locker(), value_of("进入 p"));
  EXPECT_EQ(log_lines(), std::vector<std::string>{"d|2016年11月28日|设置进入程序密码|已设置"});
  // A successful save leaves both boxes filled.
  EXPECT_EQ(find("entry_password").text(), "进入 p") << "the boxes keep their text";

  // Saving again replaces the password without asking for the old one.
  type("新", "新");
  find("保存密码").click();
  EXPECT_EQ(locker(), value_of("新"));
}

TEST_F(EntryPasswordTest, ClearNeedsThePasswordThatIsSet) {
  // Nothing to clear, whatever the boxes hold.
  type("p", "p");
  // With no password set, the first click is refused whatever the boxes hold.
  find("清除密码").click();

  settings_.write_setting(names::locker, value_of("p"));
  type("", "p");
  find("清除密码").click();
  // The repeat box still holds "p"; only a wrong first box causes this refusal.
  type("wrong", "p");  // only the first box counts
  find("清除密码").click();
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{
                                          {"您没有设置进入程序密码，无需清除！", Icon::information},
                                          {"您之前已经设置过密码，请先输入原始密码！", Icon::error},
                                          {"您的原始密码输入错误，请检查！", Icon::error},
                                      }));
  EXPECT_EQ(locker(), value_of("p"));

  fake_.boxes.clear();
  // The repeat box may be empty when clearing; only the first box must match.
  type("p", "");
  find("清除密码").click();
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{{"清除成功！", Icon::information}}));
  EXPECT_EQ(locker(), no_password_);
  EXPECT_EQ(log_lines(), std::vector<std::string>{"d|2016年11月28日|设置进入程序密码|已清除"});
}

TEST_F(EntryPasswordTest, FailedWritesAreToldAndChangeNothing) {
  // A name in refused makes writes of that setting fail; each failure shows a box, adds no log
  // line and leaves the stored value as it was.
  settings_.refused.insert(std::string(names::locker));
  type("p", "p");
  find("保存密码").click();
  EXPECT_EQ(locker(), no_password_);

  settings_.refused.clear();
  settings_.write_setting(names::locker, value_of("p"));
  settings_.refused.insert(std::string(names::locker));
  find("清除密码").click();
  EXPECT_EQ(locker(), value_of("p"));
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{{"设置失败，写入注册表失败！", Icon::information},
                                                        {"清除失败！", Icon::information}}));
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(EntryPasswordTest, TheNoLogBoxKeepsBothLinesOut) {
  // With this box ticked, a save and then a clear still show both boxes and restore the
  // no-password value, but neither writes a log line.
  find("本次不计入日志").click();  // its label ticks it
  ASSERT_TRUE(find("entry_no_log").checked());
  type("p", "p");
  find("保存密码").click();
  find("清除密码").click();
  EXPECT_EQ(locker(), no_password_);
  EXPECT_EQ(boxes().size(), 2u);
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(EntryPasswordTest, ShowPasswordUnmasksBothBoxesWithoutChangingThem) {
  type("秘密", "秘");
  EXPECT_TRUE(find("entry_password").masked());
  EXPECT_TRUE(find("entry_repeat").masked());
  find("entry_show_password").click();
  EXPECT_FALSE(find("entry_password").masked());
  EXPECT_FALSE(find("entry_repeat").masked());
  // Clicking the label toggles the check box, and the boxes mask again without losing their text.
  find("显示密码").click();  // the label beside the box
  EXPECT_FALSE(find("entry_show_password").checked());
  EXPECT_TRUE(find("entry_password").masked());
  EXPECT_TRUE(find("entry_repeat").masked());
  EXPECT_EQ(find("entry_password").text(), "秘密");
  EXPECT_EQ(find("entry_repeat").text(), "秘");
}

TEST_F(EntryPasswordTest, TheIdentificationCodeAsPasswordMeansNoPassword) {
  const std::string code = identification_code("", fake_.machine.processor_id());
  type(code, code);
  find("保存密码").click();
  // The code's own locker value is exactly no_password_, so saving it is the same as having no
  // password.
  EXPECT_EQ(locker(), no_password_);
}

// A LockAttempts object counts its wrong tries; after three, every later verify returns used_up,
// even for the right password.
TEST(LockAttempts, ThreeTriesThenEveryPressIsRefused) {
  platform::FakeSettingsStore settings;
  settings.write_setting(names::locker, locker_value("p", current_locker_key(settings)));
  using V = LockAttempts::Verdict;
  {
    // A fresh object accepts the right password on its third try.
    LockAttempts attempts;
    EXPECT_EQ(attempts.verify(settings, "a"), V::wrong);
    EXPECT_EQ(attempts.verify(settings, "b"), V::wrong);
    EXPECT_EQ(attempts.verify(settings, "p"), V::right);
  }
  LockAttempts attempts;
  // Case and trailing spaces count: "P" and "p " are wrong.
  for (const char* typed : {"a", "P", "p "}) EXPECT_EQ(attempts.verify(settings, typed), V::wrong) << typed;
  EXPECT_EQ(attempts.verify(settings, "p"), V::used_up);
  EXPECT_EQ(attempts.verify(settings, "p"), V::used_up);
}

}  // namespace
}  // namespace quillet::settings
