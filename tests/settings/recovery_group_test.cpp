/*
 * Tests the recovery part of the settings page: saving and clearing a security question, and using
 * its answer to bring back the last encryption's password. The fixture's group reports through two
 * callbacks. One switches to a page and the other fills that page's password boxes. Each records
 * what it was given and how many boxes had been shown at that moment, so a test can check the
 * order of page, message and filling. The answer is stored as an MD5 hex digest, so set_question
 * writes the same values a successful save would. Log lines come from the real activity log in the
 * harness's program folder.
 */
#include "settings/recovery_group.h"

#include "crypto/digest.h"
#include "settings/password_recovery.h"
#include "settings/setting_names.h"
#include "settings_page_harness.h"

namespace quillet::settings {
namespace {

using ui::Icon;

class RecoveryGroupTest : public SettingsPageHarness {
protected:
  // Fills the question, answer and repeat boxes that the save button reads.
  void type(std::string_view question, std::string_view answer, std::string_view repeat) {
    find("recovery_question").type(question);
    find("recovery_answer").type(answer);
    find("recovery_repeat").type(repeat);
  }
  // A question "宠物？" with the answer "小 白".
  void set_question() {
    settings_.write_setting(names::recovery_question, "宠物？");
    settings_.write_setting(names::recovery_answer, crypto::md5_hex("小 白"));
  }
  void recover_with(std::string_view answer) {
    find("recovery_answer").type(answer);
    find("找回密码").click();
  }
  std::string setting(std::string_view name) { return settings_.read_setting_text(name); }

  // The callbacks only record; they neither switch pages nor fill real boxes, so the tests see
  // exactly what the group asked for and when.
  RecoveryGroup group_{services_, log_, page(),
                       {.show_page =
                            [this](PasswordKind kind) {
                              shown_.push_back(kind);
                              boxes_before_page_ = boxes().size();
                            },
                        .fill_passwords =
                            [this](PasswordKind kind, const std::string& password) {
                              filled_.emplace_back(kind, password);
                              boxes_before_fill_ = boxes().size();
                            }}};
  std::vector<PasswordKind> shown_;
  std::vector<std::pair<PasswordKind, std::string>> filled_;
  std::size_t boxes_before_page_ = 0;
  std::size_t boxes_before_fill_ = 0;
};

TEST_F(RecoveryGroupTest, SaveStoresTheQuestionAndTheAnswersDigest) {
  // Each row leaves one box empty, or has an answer and a repeat that differ only in letter case;
  // all four get the same message.
  const std::array<std::array<std::string, 3>, 4> incomplete{{
      {"", "a", "a"},
      {"问题", "a", ""},
      {"问题", "", "a"},
      {"问题", "a", "A"},
  }};
  for (const auto& [question, answer, repeat] : incomplete) {
    type(question, answer, repeat);
    find("保存密保").click();
  }
  EXPECT_EQ(texts_and_icons(boxes()),
            std::vector<Box>(4, {"请完整输入所有内容，并确保两次问题答案的输入一致！", Icon::information}));
  // raw finds no value, so no question was written, not even an empty one.
  EXPECT_FALSE(settings_.raw(names::recovery_question));

  fake_.boxes.clear();
  type("宠物？", "小 白", "小 白");
  find("保存密保").click();
  EXPECT_EQ(setting(names::recovery_question), "宠物？");
  EXPECT_EQ(setting(names::recovery_answer), crypto::md5_hex("小 白"));
  EXPECT_EQ(log_lines(), std::vector<std::string>{"d|2016年11月28日|设置密码找回功能|已设置"});

  // A set question must be cleared before another is saved.
  type("另一个", "x", "x");
  find("保存密保").click();
  EXPECT_EQ(setting(names::recovery_question), "宠物？");
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{
                                          {"保存密保成功！", Icon::information},
                                          {"您之前已经设置过了，请先清除原来的，再重新设置！", Icon::information},
                                      }));
}

TEST_F(RecoveryGroupTest, FailedWritesOnSaveAndClear) {
  // The fake store fails writes of any value named in refused.
  settings_.refused.insert(std::string(names::recovery_question));
  type("宠物？", "小 白", "小 白");
  find("保存密保").click();
  // Now only the answer write fails. The question was written first and stays, which shows the
  // order of the two writes.
  settings_.refused = {std::string(names::recovery_answer)};
  find("保存密保").click();
  EXPECT_EQ(setting(names::recovery_question), "宠物？") << "the question stays written";

  settings_.refused.clear();
  // The answer box still holds "小 白" from the save attempts, so the clear below passes the answer
  // check and fails only at the write.
  set_question();
  settings_.refused = {std::string(names::recovery_question)};
  find("清除密保").click();
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{
                                          {"保存密保问题失败！", Icon::information},
                                          {"保存密保答案失败！", Icon::information},
                                          {"清除密保失败，写注册表失败！", Icon::information},
                                      }));
  // None of the failed writes adds a log line.
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(RecoveryGroupTest, ClearNeedsTheAnswer) {
  // With no question set, this gives the first message in expected.
  find("清除密保").click();
  set_question();
  // An empty answer, one missing the inner space and one with a trailing space all fail, so the
  // answer is compared whole, spaces included.
  for (const char* answer : {"", "小白", "小 白 "}) {
    find("recovery_answer").type(answer);
    find("清除密保").click();
  }
  EXPECT_EQ(setting(names::recovery_question), "宠物？");
  find("recovery_question").type("宠物？");
  find("recovery_answer").type("小 白");
  find("清除密保").click();
  // After a clear, both values read back as empty text.
  EXPECT_EQ(setting(names::recovery_question), "");
  EXPECT_EQ(setting(names::recovery_answer), "");
  EXPECT_EQ(find("recovery_question").text(), "宠物？") << "the box keeps the old question";
  EXPECT_EQ(log_lines(), std::vector<std::string>{"d|2016年11月28日|设置密码找回功能|已清除"});

  // After the clear, recovery is refused as if no question had ever been set.
  find("找回密码").click();
  std::vector<Box> expected{{"您并没有设置密保，无需设置！", Icon::information}};
  expected.insert(expected.end(), 3, {"清除密保失败，原始密保验证失败或没有输入！", Icon::information});
  expected.push_back({"清除密保成功！", Icon::information});
  expected.push_back({"貌似您还没有设置过密码保护，目前暂时不可用！", Icon::error});
  EXPECT_EQ(texts_and_icons(boxes()), expected);
}

TEST_F(RecoveryGroupTest, RecoverChecksOnlyTheAnswerByteForByte) {
  find("找回密码").click();
  set_question();
  // A question box that differs from the stored question changes nothing; only the answer is
  // checked.
  find("recovery_question").type("别的问题");
  // The empty answer gets its own message; the other three are wrong answers, and the last one
  // differs from the stored answer in a single character.
  for (const char* answer : {"", "小白", "小 白 ", "小 b"}) recover_with(answer);
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{
                                          {"貌似您还没有设置过密码保护，目前暂时不可用！", Icon::error},
                                          {"请先输入密保答案再继续操作！", Icon::information},
                                          {"密保答案输入错误，请重新输入！", Icon::error},
                                          {"密保答案输入错误，请重新输入！", Icon::error},
                                          {"密保答案输入错误，请重新输入！", Icon::error},
                                      }));
  EXPECT_TRUE(filled_.empty());
}

TEST_F(RecoveryGroupTest, BeforeAnyEncryptionTheRightAnswerDoesNothing) {
  set_question();
  // No encryption has been remembered, so even the right answer produces no box, no page, no
  // filling and no log line.
  recover_with("小 白");
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(filled_.empty());
  EXPECT_TRUE(log_lines().empty());
}

TEST_F(RecoveryGroupTest, TheLastEncryptionsPasswordGoesToItsPage) {
  set_question();
  remember_password(services_, PasswordKind::text, "文本 p");
  recover_with("小 白");
  remember_password(services_, PasswordKind::file, "文件 q");
  recover_with("小 白");
  EXPECT_EQ(shown_, (std::vector<PasswordKind>{PasswordKind::text, PasswordKind::file}));
  EXPECT_EQ(filled_, (std::vector<std::pair<PasswordKind, std::string>>{{PasswordKind::text, "文本 p"},
                                                                         {PasswordKind::file, "文件 q"}}));
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{
                                          {"上次你使用的是文本加密，选择解密文本即可...", Icon::information},
                                          {"上次你使用的是文件加密，选择开始加解密即可...", Icon::information},
                                      }));
  // The log lists the newest line first, so the file recovery's line leads.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"d|2016年11月28日|找回文件加密密码操作|已找回",
                                                   "d|2016年11月28日|找回文本加密密码操作|已找回"}));
}

TEST_F(RecoveryGroupTest, APasswordThatDoesNotOpenEmptiesTheBoxesAndIsLoggedAsAFailure) {
  set_question();
  // A value with the sealed form's prefix that does not unseal, so no password can be recalled.
  settings_.write_setting(names::last_password, "dpapi:AAAA");
  // Kind 2 is a file encryption and 1 a text encryption, which gives the order in shown_.
  for (const std::int32_t kind : {2, 1}) {
    settings_.write_setting(names::last_type, kind);
    recover_with("小 白");
  }
  // The page shows first, then the message, then the emptied boxes; no recovery is announced.
  EXPECT_EQ(shown_, (std::vector<PasswordKind>{PasswordKind::file, PasswordKind::text}));
  // Both counts come from the second round. The page was shown when only the first round's box
  // existed, and the filling came after this round's message, at two boxes.
  EXPECT_EQ(boxes_before_page_, 1u);
  EXPECT_EQ(boxes_before_fill_, 2u);
  EXPECT_EQ(filled_, (std::vector<std::pair<PasswordKind, std::string>>{{PasswordKind::file, ""},
                                                                         {PasswordKind::text, ""}}));
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>(2, {"您的密码输入错误！请重新输入或使用密码找回！", Icon::warning})));
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"d|2016年11月28日|找回文本加密密码操作|找回失败",
                                                   "d|2016年11月28日|找回文件加密密码操作|找回失败"}));

  // With the group's no-log box ticked, the failure is not logged either.
  find("recovery_no_log").click();
  recover_with("小 白");
  // A third message appears, but the log still has only the two earlier lines.
  EXPECT_EQ(boxes().size(), 3u);
  EXPECT_EQ(log_lines().size(), 2u);
}

TEST_F(RecoveryGroupTest, TheNoLogBoxKeepsAllFourLinesOut) {
  // The box is ticked before the save, the two recoveries and the clear, the four actions that
  // would otherwise log.
  find("recovery_no_log").click();
  type("宠物？", "小 白", "小 白");
  find("保存密保").click();
  remember_password(services_, PasswordKind::text, "p");
  find("找回密码").click();
  remember_password(services_, PasswordKind::file, "q");
  find("找回密码").click();
  // The answer box still holds "小 白" from the save, so this clear succeeds.
  find("清除密保").click();
  EXPECT_EQ(setting(names::recovery_question), "");
  EXPECT_EQ(filled_.size(), 2u);
  // The save, the two recoveries and the clear each show one box.
  EXPECT_EQ(boxes().size(), 4u);
  EXPECT_TRUE(log_lines().empty());
}

TEST(PutRecoveredPassword, TheRepeatBoxCopiesThePasswordBox) {
  ui::FakeControl password(ui::control_spec(ui::Kind::edit, "old"));
  ui::FakeControl repeat(ui::control_spec(ui::Kind::edit, "older"));
  // Both boxes receive the recovered text, whatever they held before.
  put_recovered_password(password, repeat, "新 p");
  EXPECT_EQ(password.text(), "新 p");
  EXPECT_EQ(repeat.text(), "新 p");
  // An empty password empties both boxes as well.
  put_recovered_password(password, repeat, "");
  EXPECT_EQ(repeat.text(), "");
}

}  // namespace
}  // namespace quillet::settings
