/*
 * Drives a TextPage built into a fake container over FakeServices by finding its controls by name
 * or caption, typing into them and clicking them, then checks the editor's text, the message boxes
 * shown, the log file and the stored settings. Each test starts from a log holding one line
 * written by the fixture, and its dates come from the fake clock. HeldJobs stands in for the job
 * launcher where a test must see the page while a job is pending or refused.
 */
#include "pages/text/text_page.h"

#include "format/text_cipher.h"
#include "pages/text/text_files.h"
#include "settings/remembered_password.h"
#include "settings/setting_names.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

#include <set>

namespace quillet::pages {
namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::ShownBox;

// Both the open and the save dialog must offer this filter, which lists .htm and .php although a
// dropped .htm file is refused by its name.
const std::string filter = "文本文档(*.txt;*.ini;*.html;*.htm;*.php)|*.txt;*.ini;*.html;*.htm;*.php";
const std::string replace_question = "当前的编辑框中有其他文本，是否清空当前文本并载入拖放的文本？";
const std::string wrong_password = "您的密码输入错误！请重新输入或使用密码找回！";

// Keeps the job it is given until the test runs it.
class HeldJobs final : public ui::JobLauncher {
public:
  // When refuse is set the routine is dropped and false returned, which the page must report as a
  // thread that failed to start; otherwise only the newest routine is kept.
  bool launch(std::function<void()> routine) override {
    if (refuse) return false;
    held = std::move(routine);
    return true;
  }
  // held is emptied before the routine runs, so a launch made while it runs is kept rather than
  // wiped; calling run with nothing held throws std::bad_function_call.
  void run() {
    auto routine = std::move(held);
    held = nullptr;
    routine();
  }
  std::function<void()> held;
  bool refuse = false;
};

class TextPageTest : public ::testing::Test {
protected:
  // Starting every test from this one known line lets the log tests compare the whole file, with
  // this line at its end.
  TextPageTest() { EXPECT_TRUE(log_.rewrite_log_file("创建日志文件")); }

  // The first control whose name or caption matches wins; none throws, so a renamed control fails
  // the test at once.
  ui::FakeControl& find(std::string_view caption_or_name) {
    for (ui::FakeControl* c : page_.controls()) {
      if (c->name() == caption_or_name || c->text() == caption_or_name) return *c;
    }
    throw std::out_of_range("no control " + std::string(caption_or_name));
  }
  ui::FakeControl& editor() { return find("text_editor"); }
  void type_passwords(std::string_view password, std::string_view repeat) {
    find("text_password").type(password);
    find("text_repeat").type(repeat);
  }
  void encrypt() { find("开始文本加密").click(); }
  void decrypt() { find("开始文本解密").click(); }
  std::string log_file() { return fake_.folder.read("program/remenber.log"); }
  bool buttons_enabled() { return find("开始文本加密").enabled() && find("开始文本解密").enabled(); }

  test_support::FakeServices fake_;
  ui::FakeContainer page_;
  log::ActivityLog log_{fake_.files, fake_.clock, fake_.folders.program_folder()};
  settings::EncryptionFormatChoice format_;
  // Declared last because members are built in declaration order and the page takes fake_, page_,
  // log_ and format_ by reference.
  TextPage text_page_{fake_.services, log_, page_, {format_}};
};

// The cases follow the order of the checks: a missing password is reported before a mismatch, and
// a mismatch before empty text, so "p"/"q" with no text reports the mismatch. Every failed check
// must leave the editor, the buttons, the log and the settings as they were.
TEST_F(TextPageTest, EveryCheckShowsItsMessageInOrderAndChangesNothing) {
  const struct {
    std::string_view password, repeat, text, encrypt_message, decrypt_message;
  } cases[] = {
      {"", "", "text", "请先输入密码再加密吧...", "请先输入密码再解密吧..."},
      {"p", "", "text", "请先输入密码再加密吧...", "请先输入密码再解密吧..."},
      {"", "p", "", "请先输入密码再加密吧...", "请先输入密码再解密吧..."},
      {"p", "q", "", "貌似两次输入的密码不一致...", "貌似两次输入的密码不一致..."},
      {"p", "p", "", "请输入一些文本再加密吧...", "请输入一些文本再解密吧..."},
      {"p", "p", "  \xA1\xA1 ", "请输入一些文本再加密吧...", "请输入一些文本再解密吧..."},
  };
  // Taken once before all twelve runs, six cases each way, so a line written by any of them fails
  // the last checks.
  const std::string log_before = log_file();
  for (const auto& c : cases) {
    for (const bool encrypting : {true, false}) {
      fake_.boxes.clear();
      editor().type(c.text);
      type_passwords(c.password, c.repeat);
      encrypting ? encrypt() : decrypt();
      const std::vector<ShownBox> shown = fake_.boxes.shown();
      ASSERT_EQ(shown.size(), 1u) << c.password << "/" << c.repeat << "/" << c.text;
      EXPECT_EQ(shown[0].text, encrypting ? c.encrypt_message : c.decrypt_message);
      EXPECT_EQ(shown[0].caption, "信息：");
      EXPECT_EQ(shown[0].icon, Icon::information);
      EXPECT_EQ(editor().text(), c.text);
      EXPECT_TRUE(buttons_enabled());
    }
  }
  EXPECT_EQ(log_file(), log_before);
  EXPECT_FALSE(fake_.settings.raw(settings::names::last_type).has_value());
  EXPECT_FALSE(fake_.settings.raw(settings::names::last_password).has_value());
}

TEST_F(TextPageTest, ATextRoundTripsExactlyAsTypedAndBothDirectionsAreLogged) {
  // Leading and trailing blanks, an empty line and a tab must all survive the round trip
  // unchanged.
  const std::string plain = "  第一行 with blanks \r\n\r\n\xA1\xA1第二行\tend  \r\n";
  editor().type(plain);
  type_passwords("密码 pw", "密码 pw");
  encrypt();
  const std::string encrypted = editor().text();
  // Four bytes for every three of the text, rounded up, plus a fixed 36; a 30-byte text, for
  // example, gives 4 * 10 + 36 = 76.
  EXPECT_EQ(encrypted.size(), 4 * ((plain.size() + 2) / 3) + 36);
  EXPECT_TRUE(encrypted.ends_with("|AES") || encrypted.ends_with("|BLF")) << encrypted;
  // Opened here without the page, using only the password and the default key seed.
  EXPECT_EQ(format::open_text(encrypted, "密码 pw", crypto::default_key_texts().key_seed), plain);
  EXPECT_EQ(fake_.settings.read_setting_number(settings::names::last_type), 1);
  // The password is stored in a form that starts with "dpapi:", and recall_password must give the
  // typed password back.
  EXPECT_TRUE(fake_.settings.read_setting_text(settings::names::last_password).starts_with("dpapi:"));
  EXPECT_EQ(settings::recall_password(fake_.services), "密码 pw");

  decrypt();
  EXPECT_EQ(editor().text(), plain);
  EXPECT_TRUE(fake_.boxes.shown().empty());
  EXPECT_TRUE(buttons_enabled());

  // Newest first; both excerpts are of the encrypted text, so no plain text reaches the log.
  const std::string excerpt = encrypted.substr(0, 12);
  EXPECT_EQ(log_file(), "b|2016年11月28日|解密文本\"" + excerpt + "...\"|已成功\r\n" +
                            "b|2016年11月28日|加密文本\"" + excerpt + "...\"|已成功\r\n" +
                            "4|2016年11月28日|创建日志文件|已成功\r\n");
  EXPECT_EQ(log_file().find("第一行"), std::string::npos);
}

TEST_F(TextPageTest, WithTheStrongFormatChosenATextIsEncryptedInItAndDecryptsBack) {
  const std::string plain = "第一行 with blanks \r\n";
  format_.set(format::EncryptionFormat::strong);
  editor().type(plain);
  type_passwords("pw", "pw");
  encrypt();
  EXPECT_TRUE(editor().text().starts_with("QLT1:")) << editor().text();
  decrypt();
  EXPECT_EQ(editor().text(), plain);
  EXPECT_TRUE(fake_.boxes.shown().empty());
}

// Stops as soon as both markers have appeared; if the cipher were fixed, all 64 runs would end in
// the same marker and the set would hold only one.
TEST_F(TextPageTest, EachEncryptionPicksItsCipherAfresh) {
  std::set<std::string> markers;
  type_passwords("p", "p");
  for (int run = 0; run < 64 && markers.size() < 2; ++run) {
    editor().type("same text");
    encrypt();
    markers.insert(editor().text().substr(editor().text().size() - 3));
  }
  EXPECT_EQ(markers, (std::set<std::string>{"AES", "BLF"}));
}

// A wrong password shows one warning and leaves the editor, the log and the stored password
// untouched.
TEST_F(TextPageTest, AWrongPasswordLeavesEverythingAsItWas) {
  editor().type("secret");
  type_passwords("right", "right");
  encrypt();
  const std::string encrypted = editor().text();
  const std::string stored = fake_.settings.read_setting_text(settings::names::last_password);
  const std::string log_before = log_file();

  type_passwords("wrong", "wrong");
  decrypt();
  EXPECT_EQ(editor().text(), encrypted);
  ASSERT_EQ(fake_.boxes.shown().size(), 1u);
  EXPECT_EQ(fake_.boxes.shown()[0].text, wrong_password);
  EXPECT_EQ(fake_.boxes.shown()[0].icon, Icon::warning);
  EXPECT_EQ(log_file(), log_before);
  EXPECT_EQ(fake_.settings.read_setting_text(settings::names::last_password), stored);

  // The marker in lower case reads as the older form with key size 0: nothing, and no message.
  fake_.boxes.clear();
  std::string lowered = encrypted;
  lowered.replace(lowered.size() - 3, 3, lowered.ends_with("AES") ? "aes" : "blf");
  editor().type(lowered);
  type_passwords("right", "right");
  decrypt();
  EXPECT_EQ(editor().text(), lowered);
  EXPECT_TRUE(fake_.boxes.shown().empty());
  EXPECT_EQ(log_file(), log_before);
}

TEST_F(TextPageTest, TheNoLogBoxKeepsBothLinesOut) {
  // Ticking the box from its label must still keep both log lines out while the last type is
  // stored all the same.
  find("本次不计入日志").click();  // the label ticks its box
  EXPECT_TRUE(find("text_no_log").checked());
  const std::string log_before = log_file();
  editor().type("text");
  type_passwords("p", "p");
  encrypt();
  decrypt();
  EXPECT_EQ(editor().text(), "text");
  EXPECT_EQ(log_file(), log_before);
  EXPECT_EQ(fake_.settings.read_setting_number(settings::names::last_type), 1);
}

// A second page on its own container, over services whose job launcher is HeldJobs, so the page
// can be seen while its job is pending.
TEST_F(TextPageTest, BothButtonsAreOffWhileEitherJobRunsAndBackOnEveryPath) {
  HeldJobs jobs;
  ui::Services services = fake_.with({.jobs = &jobs});
  ui::FakeContainer page;
  TextPage text_page(services, log_, page, {format_});
  auto control = [&](std::string_view caption_or_name) -> ui::FakeControl& {
    for (ui::FakeControl* c : page.controls()) {
      if (c->name() == caption_or_name || c->text() == caption_or_name) return *c;
    }
    throw std::out_of_range(std::string(caption_or_name));
  };
  ui::FakeControl& encrypt_button = control("开始文本加密");
  ui::FakeControl& decrypt_button = control("开始文本解密");

  control("text_editor").type("text");
  // Passwords that pass, passwords that fail a check, a wrong password.
  for (const std::string_view password : {"p", ""}) {
    for (ui::FakeControl* button : {&encrypt_button, &decrypt_button}) {
      control("text_password").type(password);
      control("text_repeat").type(password);
      button->click();
      ASSERT_TRUE(jobs.held);
      EXPECT_FALSE(encrypt_button.enabled());
      EXPECT_FALSE(decrypt_button.enabled());
      // If this click launched a job it would replace the held one; the run that follows still
      // finds the job of the button clicked.
      encrypt_button.click();  // ignored while disabled
      jobs.run();
      EXPECT_TRUE(encrypt_button.enabled());
      EXPECT_TRUE(decrypt_button.enabled());
    }
  }

  fake_.boxes.clear();
  // With each launch refused, each click shows its own error box and leaves both buttons on, the
  // encryption's box first.
  jobs.refuse = true;
  encrypt_button.click();
  decrypt_button.click();
  EXPECT_TRUE(encrypt_button.enabled());
  EXPECT_TRUE(decrypt_button.enabled());
  const auto shown = fake_.boxes.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "错误！启动文本加密线程失败！");
  EXPECT_EQ(shown[0].icon, Icon::error);
  EXPECT_EQ(shown[1].text, "错误！启动文本解密线程失败！");
}

TEST_F(TextPageTest, ShowPasswordUnmasksAndMasksBothBoxesTogether) {
  ui::FakeControl& password = find("text_password");
  ui::FakeControl& repeat = find("text_repeat");
  EXPECT_TRUE(password.masked());
  EXPECT_TRUE(repeat.masked());
  find("text_show_password").click();
  EXPECT_FALSE(password.masked());
  EXPECT_FALSE(repeat.masked());
  find("显示密码").click();  // its label
  EXPECT_FALSE(find("text_show_password").checked());
  EXPECT_TRUE(password.masked());
  EXPECT_TRUE(repeat.masked());
}

// The cancel answer covers one question only: the second drop keeps "first", and the third is
// asked again and replaces the text.
TEST_F(TextPageTest, DroppedTextAsksOnlyWhenTheEditorHoldsText) {
  text_page_.drop_text("first");
  EXPECT_EQ(editor().text(), "first");
  EXPECT_TRUE(fake_.boxes.shown().empty());

  fake_.boxes.answer_next(Answer::cancel);
  text_page_.drop_text("second");
  EXPECT_EQ(editor().text(), "first");
  text_page_.drop_text("third");
  EXPECT_EQ(editor().text(), "third");

  const auto shown = fake_.boxes.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, replace_question);
  EXPECT_EQ(shown[0].icon, Icon::warning);
  EXPECT_EQ(shown[0].buttons, Buttons::ok_cancel);
}

// Because the editor holds "before", a file that loads shows only the replace question; the other
// cases show one message and keep "before". A file with a zero byte loads the text before it.
TEST_F(TextPageTest, DroppedFilesLoadOnlyOneReadableTextFile) {
  fake_.folder.write("page.html", "<p>网页</p>");
  fake_.folder.write("page.htm", "old page");
  fake_.folder.write("notes.txt", std::string("notes\0hidden", 12));
  fake_.folder.write("big.log", std::string(static_cast<std::size_t>(max_text_file_size) + 1, 'x'));
  // Two paths, each ending in "\r\n", as a drop of two files gives them.
  const std::string several = fake_.folder.path("notes.txt") + "\r\n" + fake_.folder.path("page.html") + "\r\n";
  const struct {
    std::string dropped;
    std::string editor;   // afterwards, from "before"
    std::string message;  // the one box shown, or the question when the file loads
  } cases[] = {
      {fake_.folder.path("page.html"), "<p>网页</p>", replace_question},
      {fake_.folder.path("notes.txt"), "notes", replace_question},
      {fake_.folder.path("page.htm"), "before", "貌似当前的文件并不是文本文件，程序将忽略这次拖放！"},
      {several, "before", "一次只能拖放一个文本文件，程序将忽略这次拖放！"},
      {fake_.folder.path("missing.txt"), "before", "无法读取这个文件，编辑框中的文本保持不变！"},
      {fake_.folder.path("big.log"), "before", "这个文件太大了，编辑框只能载入1MB以内的文本，编辑框中的文本保持不变！"},
  };
  for (const auto& c : cases) {
    editor().type("before");
    fake_.boxes.clear();
    text_page_.drop_files(c.dropped);
    EXPECT_EQ(editor().text(), c.editor) << c.dropped;
    EXPECT_EQ(fake_.boxes.texts(), std::vector<std::string>{c.message}) << c.dropped;
  }

  // Into an empty editor without a question.
  editor().type("");
  fake_.boxes.clear();
  text_page_.drop_files(fake_.folder.path("page.html"));
  EXPECT_EQ(editor().text(), "<p>网页</p>");
  EXPECT_TRUE(fake_.boxes.shown().empty());
}

// Opening replaces the editor's text, a cancelled dialog changes nothing and shows nothing, and a
// missing file keeps the text with one message. Saving overwrites an existing file, and a folder
// that does not exist gives one failure message.
TEST_F(TextPageTest, OpenReplacesTheEditorAndSaveWritesIt) {
  fake_.folder.write("in.txt", "从文件来的文本\r\n");
  editor().type("typed");
  fake_.dialogs.choose_next(fake_.folder.path("in.txt"));
  find("打开文件").click();
  EXPECT_EQ(editor().text(), "从文件来的文本\r\n");
  EXPECT_TRUE(fake_.boxes.shown().empty());

  fake_.dialogs.cancel_next();
  find("打开文件").click();
  fake_.dialogs.choose_next(fake_.folder.path("gone.txt"));
  find("打开文件").click();
  EXPECT_EQ(editor().text(), "从文件来的文本\r\n");
  EXPECT_EQ(fake_.boxes.texts(), std::vector<std::string>{"无法读取这个文件，编辑框中的文本保持不变！"});

  fake_.boxes.clear();
  editor().type("  saved 文本 \r\n");
  fake_.dialogs.choose_next(fake_.folder.path("in.txt"));
  find("保存文件").click();
  EXPECT_EQ(fake_.folder.read("in.txt"), "  saved 文本 \r\n");
  fake_.dialogs.choose_next(fake_.folder.path("no folder/out.txt"));
  find("保存文件").click();
  EXPECT_EQ(fake_.boxes.texts(), std::vector<std::string>{"保存文件失败，请检查目标位置是否可以写入！"});

  // Five dialogs in order: three opens, one of them cancelled, then two saves, so index 3 is the
  // first save.
  const auto asked = fake_.dialogs.asked();
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0].kind, ui::DialogKind::open_one);
  EXPECT_EQ(asked[0].filter, filter);
  EXPECT_EQ(asked[3].kind, ui::DialogKind::save);
  EXPECT_EQ(asked[3].filter, filter);
  EXPECT_EQ(asked[3].initial_name, "*.txt");
}

TEST_F(TextPageTest, ANameGbkCannotHoldIsNeitherReadNorWritten) {
  // "?" stands in the path for each character of a name that GBK cannot hold. On Linux it may
  // stand in a real name, so here there is a file for the page to get wrong.
  fake_.folder.write("r?t.txt", "some other file");
  const std::string unsupported = "文件名中含有本程序不支持的字符（GBK编码以外的字符），请给文件改名后再试！";
  editor().type("before");
  text_page_.drop_files(fake_.folder.path("r?t.txt"));
  fake_.dialogs.choose_next(fake_.folder.path("r?t.txt"));
  find("打开文件").click();
  fake_.dialogs.choose_next(fake_.folder.path("r?t.txt"));
  find("保存文件").click();
  fake_.dialogs.choose_next(fake_.folder.path("emoji??.txt"));
  find("保存文件").click();
  EXPECT_EQ(editor().text(), "before");
  EXPECT_EQ(fake_.folder.read("r?t.txt"), "some other file");
  EXPECT_FALSE(fake_.folder.exists("emoji??.txt"));
  // Drop, open, save over an existing name and save to a new name each show the same warning and
  // touch no file.
  EXPECT_EQ(fake_.boxes.texts(), std::vector<std::string>(4, unsupported));
  EXPECT_EQ(fake_.boxes.shown().back().icon, ui::Icon::warning);
}

}  // namespace
}  // namespace quillet::pages
