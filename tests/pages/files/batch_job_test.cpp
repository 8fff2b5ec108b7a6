/*
 * Drives the file page's batch job through the FilePageHarness. Each test writes files into the
 * test folder, drops them into the queue and starts the job with run(), then checks the row
 * statuses, the message box texts, the log lines and the files left on disk. The cases cover the
 * strong and compatible formats, compression to .nez, the _加密/_解密 naming, replacement through the
 * recycle bin, per-row failures, and password checks and recall. Tests also act while the job is
 * under way: on_show on watched_boxes_ runs while a message is up, and the held job launcher lets
 * a second start come before the worker begins.
 */
#include "format/file_cipher.h"
#include "crypto/key_texts.h"
#include "file_page_harness.h"
#include "settings/remembered_password.h"
#include "platform/encoding.h"
#include "settings/setting_names.h"

#include <algorithm>

namespace quillet::pages {
namespace {

using ui::Icon;

// The job's message texts, compared literally with what the boxes showed.
const std::string wrong_password = "您输入的密码错误！请重新输入或者尝试密码找回！";
const std::string damaged = "文件损坏了...";
const std::string finished = "所有操作已经完成，请查看状态一栏的提示。";

// This repeats numbered rows until the text has at least n bytes, then cuts it to exactly n. The
// repetition lets the text compress well, which the check that data.txt.nez is under a fifth of
// 50,000 bytes relies on.
std::string text_of_size(std::size_t n) {
  std::string text;
  for (int i = 0; text.size() < n; ++i) text += "row " + std::to_string(i) + " of a report\r\n";
  text.resize(n);
  return text;
}

class BatchJobTest : public FilePageHarness {
protected:
  // Encrypts a file the way another run of the program would have.
  void encrypt(const std::string& from, const std::string& to, const std::string& password) {
    // The file is encrypted through format::encrypt_file with the default key seed, bypassing the
    // page. An empty optional means no error.
    const std::string seed = crypto::default_key_texts().key_seed;
    ASSERT_EQ(format::encrypt_file({files_, seed}, path(from), path(to), password), std::nullopt);
  }
};

// The strong format's files begin with these 8 bytes.
constexpr std::string_view strong_file_magic{"\x89QLT\r\n\x1a\n", 8};

TEST_F(BatchJobTest, WithTheStrongFormatChosenEveryFileOfTheJobIsEncryptedInIt) {
  write("a.txt", "first");
  write("b.txt", "second");
  drop({"a.txt", "b.txt"});
  format_.set(format::EncryptionFormat::strong);
  run();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"加密成功", "加密成功"}));
  for (const std::string name : {"a.txt.nef", "b.txt.nef"}) {
    EXPECT_TRUE(read(name).starts_with(strong_file_magic)) << name;
  }

  // Decryption reads them whatever format is chosen.
  format_.set(format::EncryptionFormat::compatible);
  std::filesystem::remove(folder_.root() / "a.txt");
  std::filesystem::remove(folder_.root() / "b.txt");
  // The plain files are removed first, so the decryption writes them afresh instead of replacing
  // existing files.
  control("移去全部文件").click();
  drop({"a.txt.nef", "b.txt.nef"});
  run();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"解密成功", "解密成功"}));
  EXPECT_EQ(read("a.txt"), "first");
  EXPECT_EQ(read("b.txt"), "second");
}

TEST_F(BatchJobTest, EveryKindOfRowRoundTrips) {
  const std::string plan = text_of_size(300'000);
  write("plan.doc", plan);
  write("data.txt", text_of_size(50'000));
  write("README", "no dot in this name");
  // An upper-case .NEF is encrypted like any other file, to photo.NEF.nef.
  write("photo.NEF", "upper-case NEF is not ours");
  drop({"plan.doc", "README", "photo.NEF"});
  run();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"加密成功", "加密成功", "加密成功"}));
  EXPECT_EQ(box_texts(), std::vector<std::string>{finished});
  EXPECT_EQ(boxes_.shown().back().icon, Icon::information);

  // Compression before encryption is turned on. Then data.txt arrives as a command-line file, and
  // the first three rows are selected and removed, leaving data.txt alone in the queue.
  control("加密前压缩文件").click();
  page_->add_command_line({path("data.txt")});
  boxes_.clear();
  list().select({0, 1, 2});
  for (int i = 0; i < 3; ++i) control("移去文件").click();
  run();
  EXPECT_EQ(statuses(), std::vector<std::string>{"加密成功"});
  EXPECT_EQ(names(), (std::set<std::string>{"plan.doc", "plan.doc.nef", "README", "README.nef", "photo.NEF",
                                            "photo.NEF.nef", "data.txt", "data.txt.nez"}))
      << "the archive between the steps is gone";
  EXPECT_LT(read("data.txt.nez").size(), 50'000u / 5);

  // Back again, from another folder's worth of names: .nef, .nez and the older naming.
  encrypt("plan.doc", "plan_加密.doc.bak", "pw");
  std::filesystem::remove(folder_.root() / "plan.doc");
  std::filesystem::remove(folder_.root() / "data.txt");
  // README is changed, and decrypting README.nef must still bring back the encrypted text in its
  // place.
  write("README", "changed");
  control("移去全部文件").click();
  // Compression is turned off again, yet data.txt.nez still reports 解压成功, going by its name.
  control("加密前压缩文件").click();
  drop({"plan.doc.nef", "data.txt.nez", "README.nef", "plan_加密.doc.bak"});
  run();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"解密成功", "解压成功", "解密成功", "解密成功"}));
  EXPECT_EQ(read("plan.doc"), plan);
  EXPECT_EQ(read("data.txt"), text_of_size(50'000));
  EXPECT_EQ(read("README"), "no dot in this name");
  EXPECT_EQ(read("plan_解密.doc"), plan);

  // For decryptions the log names the output file, so plan_加密.doc.bak is logged as plan_解密.doc.
  EXPECT_EQ(file_lines(), (std::vector<std::string>{
                              path("plan.doc") + "|加密成功", path("README") + "|加密成功",
                              path("photo.NEF") + "|加密成功", path("data.txt") + "|加密成功",
                              path("plan.doc") + "|解密成功", path("data.txt") + "|解密成功",
                              path("README") + "|解密成功", path("plan_解密.doc") + "|解密成功"}));
  EXPECT_EQ(control("file_busy_progress").progress(), 100);
  EXPECT_FALSE(control("file_busy").visible());
  EXPECT_TRUE(control("开始加解密").enabled());
}

TEST_F(BatchJobTest, AFileAndItsEncryptedFileInOneQueue) {
  write("report.doc", "the report");
  encrypt("report.doc", "report.doc.nef", "old password");
  drop({"report.doc", "report.doc.nef"});
  // report.doc.nef was made with "old password". Decrypting it with "pw" succeeds only because the
  // first row has already replaced it with a file encrypted under "pw".
  run("pw");
  // The first row replaces the second row's file before the second row decrypts it.
  EXPECT_EQ(statuses(), (std::vector<std::string>{"加密成功", "解密成功"}));
  EXPECT_EQ(read("report.doc"), "the report");
  EXPECT_EQ(box_texts(), std::vector<std::string>{finished});
}

TEST_F(BatchJobTest, ReplacedFilesGoToTheRecycleBinAndOneTheBinDoesNotTakeStays) {
  write("a", "first");
  write("r.txt", "report");
  encrypt("a", "a.nef", "pw");
  control("加密前压缩文件").click();
  drop({"r.txt"});
  run();
  control("加密前压缩文件").click();
  control("移去全部文件").click();
  write("a", "edited since");
  write("r.txt", "edited since");
  drop({"a.nef", "r.txt.nez"});
  // The plain files were edited after encryption. Decryption replaces them, and bin_ holds the
  // edited copies.
  run();
  EXPECT_EQ(statuses(), (std::vector<std::string>{"解密成功", "解压成功"}));
  EXPECT_EQ(read("a"), "first");
  EXPECT_EQ(read("r.txt"), "report");
  EXPECT_EQ(platform::read_whole_file(files_, bin_.binned("a")), "edited since");
  EXPECT_EQ(platform::read_whole_file(files_, bin_.binned("r.txt")), "edited since");

  // A bin that takes nothing: the rows fail with their own status and leave the files be.
  bin_.refuse(true);
  write("a", "edited again");
  write("r.txt", "edited again");
  boxes_.clear();
  control("移去全部文件").click();
  control("加密前压缩文件").click();
  drop({"a.nef", "r.txt.nez", "r.txt"});
  run();
  const std::string kept = "旧文件未能放入回收站，未替换";
  EXPECT_EQ(statuses(), (std::vector<std::string>{kept, kept, kept}));
  EXPECT_EQ(box_texts(), std::vector<std::string>{finished}) << "the status says it all";
  EXPECT_EQ(read("a"), "edited again");
  EXPECT_EQ(read("r.txt"), "edited again");
  // None of the failed rows left an output behind, and no r.txt.nef was made.
  EXPECT_EQ(names(), (std::set<std::string>{"a", "a.nef", "r.txt", "r.txt.nez"}));
  const auto lines = file_lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{path("a") + "|解密失败", path("r.txt") + "|解压失败",
                                      path("r.txt") + "|加密失败"}));
}

TEST_F(BatchJobTest, EveryFailedRowShowsOneMessage) {
  write("a", "first");
  write("b", "second");
  // a.nef, x.nez and y_加密.doc.bak are encrypted under "other", so run("pw") gets the
  // wrong-password message for each of them. b.nez and d.nef get the damaged message, and c
  // encrypts.
  encrypt("a", "a.nef", "other");
  encrypt("a", "x.nez", "other");
  encrypt("a", "y_加密.doc.bak", "other");
  encrypt("b", "b.nez", "pw");  // not an archive inside: unpacking fails
  write("d.nef", "a text file renamed: no trailer");
  write("c", "third");
  std::filesystem::remove(folder_.root() / "a");
  drop({"a.nef", "x.nez", "y_加密.doc.bak", "b.nez", "d.nef", "c"});
  run("pw");
  EXPECT_EQ(statuses(), (std::vector<std::string>{"解密失败", "解密失败", "解密失败", "解压失败", "解密失败", "加密成功"}));
  EXPECT_EQ(box_texts(), (std::vector<std::string>{wrong_password, wrong_password, wrong_password, damaged, damaged,
                                                   finished}));
  EXPECT_EQ(boxes_.shown()[0].icon, Icon::warning);
  // Wrong passwords come with a warning icon. The damaged d.nef, the fifth box, comes with an
  // error icon.
  EXPECT_EQ(boxes_.shown()[4].icon, Icon::error);
  EXPECT_EQ(file_lines(), (std::vector<std::string>{path("a") + "|解密失败", path("x") + "|解密失败",
                                                    path("y_解密.doc") + "|解密失败", path("b") + "|解压失败",
                                                    path("d") + "|解密失败", path("c") + "|加密成功"}));
  EXPECT_EQ(names(), (std::set<std::string>{"a.nef", "x.nez", *platform::gbk_to_utf8("y_加密.doc.bak"), "b", "b.nez",
                                            "d.nef", "c", "c.nef"}))
      << "no archive is left behind";
}

TEST_F(BatchJobTest, AFolderNamedLikeTheOlderNamingHoldsOrdinaryFiles) {
  // A folder named in the older _加密 style holds an ordinary file, and a plain file named 备份_解密
  // sits beside that folder. Encrypting photo.jpg must leave both alone.
  ASSERT_TRUE(files_.create_folder(path("备份_加密")));
  write("备份_加密/photo.jpg", "a photo");
  write("备份_解密", "the user's own file beside the folder");
  drop({"备份_加密/photo.jpg"});
  EXPECT_EQ(statuses(), std::vector<std::string>{"准备加密"});
  run();
  EXPECT_EQ(statuses(), std::vector<std::string>{"加密成功"});
  EXPECT_EQ(box_texts(), std::vector<std::string>{finished});
  EXPECT_EQ(read("备份_解密"), "the user's own file beside the folder");
  EXPECT_EQ(read("备份_加密/photo.jpg"), "a photo");
  EXPECT_TRUE(exists("备份_加密/photo.jpg.nef"));
}

TEST_F(BatchJobTest, EncryptionsRememberTheirPasswordDecryptionsDoNot) {
  write("a", "first");
  encrypt("a", "b.nef", "秘密 1");
  drop({"b.nef"});
  run("秘密 1");
  EXPECT_EQ(statuses(), std::vector<std::string>{"解密成功"});
  // A decryption stores neither the last type nor the last password.
  EXPECT_FALSE(settings_.raw(settings::names::last_type));
  EXPECT_FALSE(settings_.raw(settings::names::last_password));

  control("移去全部文件").click();
  drop({"a", "missing"});
  run("秘密 2");
  EXPECT_EQ(statuses(), (std::vector<std::string>{"加密成功", "加密失败"}));
  // The second row fails because its file is missing, yet the encryption still stores type 2 and a
  // password that recall_password returns, while the stored setting text does not contain the
  // password itself.
  EXPECT_EQ(settings_.read_setting_number(settings::names::last_type), 2);
  EXPECT_EQ(settings::recall_password(services_), "秘密 2");
  EXPECT_EQ(settings_.read_setting_text(settings::names::last_password).find("秘密"), std::string::npos);
}

TEST_F(BatchJobTest, TheNoLogBoxKeepsTheLogAsItWas) {
  write("a", "first");
  drop({"a"});
  // The box is ticked for the first run, which logs nothing, and cleared for the second, which
  // logs its row.
  control("本次不计入日志").click();
  run();
  EXPECT_EQ(statuses(), std::vector<std::string>{"加密成功"});
  EXPECT_TRUE(file_lines().empty());
  control("本次不计入日志").click();
  run();
  EXPECT_EQ(file_lines(), std::vector<std::string>{path("a") + "|加密成功"});
}

TEST_F(BatchJobTest, PasswordsMustBeThereAndAgree) {
  write("a", "first");
  drop({"a"});
  // Both empty, the repeat empty, the password empty, and two texts differing only in the case of
  // one letter: each must be refused.
  for (const auto& [password, repeat] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"pw", ""}, {"", "pw"}, {"pw", "pW"}}) {
    boxes_.clear();
    run(password, repeat);
    ASSERT_EQ(box_texts(), std::vector<std::string>{"您的密码没有输入，或者两次的输入不一致，请检查！"});
    EXPECT_EQ(boxes_.shown()[0].icon, Icon::warning);
    EXPECT_EQ(statuses(), std::vector<std::string>{"准备加密"});
    EXPECT_TRUE(control("开始加解密").enabled());
    EXPECT_FALSE(control("file_busy").visible());
  }
  control("移去全部文件").click();
  boxes_.clear();
  run();
  // A run on an empty queue still ends with the finished message.
  EXPECT_EQ(box_texts(), std::vector<std::string>{finished}) << "an empty queue still finishes";
}

TEST_F(BatchJobTest, WhileTheJobRunsItsButtonIsOffAndRowsMayGo) {
  write("a", "first");
  encrypt("a", "a.nef", "other");
  write("b", "second");
  write("c", "third");
  drop({"a.nef", "b", "c"});
  std::vector<std::pair<bool, bool>> during;  // the button enabled, the overlay visible
  // on_show runs while each box is up. Both boxes, the wrong password and the finished message,
  // find the button off and the overlay shown.
  watched_boxes_.on_show = [&](std::string_view text) {
    during.emplace_back(control("开始加解密").enabled(), control("file_busy").visible());
    // The user removes the two rows below while the job waits on the first row's message.
    if (text == wrong_password) {
      // Removing row 1 twice takes b and then c, because c moves up into row 1 after b goes.
      for (int i = 0; i < 2; ++i) {
        list().select({1});
        control("移去文件").click();
      }
    }
  };
  run("pw");
  EXPECT_EQ(statuses(), std::vector<std::string>{"解密失败"});
  EXPECT_EQ(box_texts(), (std::vector<std::string>{wrong_password, finished}));
  EXPECT_EQ(during, (std::vector<std::pair<bool, bool>>(2, {false, true})));
  EXPECT_FALSE(exists("b.nef"));
  EXPECT_FALSE(exists("c.nef"));
  EXPECT_EQ(file_lines(), std::vector<std::string>{path("a") + "|解密失败"});
  EXPECT_TRUE(control("开始加解密").enabled());
}

TEST_F(BatchJobTest, ASecondStartBeforeTheWorkerBeginsStartsNothing) {
  using Mode = test_support::HeldJobLauncher::Mode;
  write("a", "first");
  drop({"a"});
  // In hold mode the launch waits, so the page stays busy and the second run() launches nothing.
  // run_held then finishes the one job.
  jobs_.mode = Mode::hold;
  run();
  EXPECT_FALSE(control("开始加解密").enabled());
  EXPECT_TRUE(control("file_busy").visible());
  run();
  EXPECT_EQ(jobs_.launches, 1);
  jobs_.run_held();
  EXPECT_EQ(statuses(), std::vector<std::string>{"加密成功"});
  EXPECT_EQ(box_texts(), std::vector<std::string>{finished});
  EXPECT_EQ(file_lines(), std::vector<std::string>{path("a") + "|加密成功"});
  EXPECT_TRUE(control("开始加解密").enabled());
  EXPECT_FALSE(control("file_busy").visible());

  // A job that cannot start gives everything back without a word.
  jobs_.mode = Mode::refuse;
  run();
  EXPECT_EQ(jobs_.launches, 2);
  EXPECT_EQ(box_texts(), std::vector<std::string>{finished});
  EXPECT_TRUE(control("开始加解密").enabled());
  EXPECT_FALSE(control("file_busy").visible());
}

// A row removed while the job runs takes its results with it: the job's texts go to the row of
// the file they are about, wherever that row now is, and a file whose row went before its turn is
// left alone. The user removes a row while the job waits on the wrong-password message of x.nef.
TEST_F(BatchJobTest, RemovingARowNeverLabelsAnotherFile) {
  // handled names the files as the log does, with x for x.nef. Each case removes one row while the
  // wrong-password message for x.nef is up.
  struct Case {
    std::vector<std::string> queue;
    std::string removed;
    std::vector<std::string> statuses;  // of the rows left
    std::vector<std::string> handled;   // the files that were worked on, as the log names them
  };
  const Case cases[] = {
      {{"x.nef", "b", "c"}, "x.nef", {"加密成功", "加密成功"}, {"x", "b", "c"}},   // the row being handled
      {{"a", "x.nef", "c"}, "a", {"解密失败", "加密成功"}, {"a", "x", "c"}},       // a row done before it
      {{"a", "x.nef", "c"}, "c", {"加密成功", "解密失败"}, {"a", "x"}},            // a row still to come
      {{"x.nef", "b", "c"}, "b", {"解密失败", "加密成功"}, {"x", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    for (const char* name : {"a", "b", "c"}) write(name, std::string("the file ") + name);
    write("x", "the file x");
    // Every case starts again from x.nef under "other", with no x and no a, b or c .nef left over
    // from the case before.
    encrypt("x", "x.nef", "other");
    std::filesystem::remove(folder_.root() / "x");
    for (const char* name : {"a.nef", "b.nef", "c.nef"}) std::filesystem::remove(folder_.root() / name);
    const auto lines_before = file_lines();
    control("移去全部文件").click();
    drop(c.queue);
    watched_boxes_.on_show = [&](std::string_view text) {
      if (text != wrong_password) return;
      const auto rows = column(queue_column::path);
      // The index of the removed file's row is looked up by path at the moment the message shows,
      // because earlier rows may have moved.
      list().select({static_cast<int>(std::find(rows.begin(), rows.end(), path(c.removed)) - rows.begin())});
      control("移去文件").click();
    };
    run("pw");
    EXPECT_EQ(statuses(), c.statuses);
    std::vector<std::string> queued;
    for (const auto& name : c.queue) {
      if (name != c.removed) queued.push_back(path(name));
    }
    EXPECT_EQ(column(queue_column::path), queued);
    // The number column is renumbered after the removal, so the two remaining rows read 1 and 2.
    EXPECT_EQ(column(queue_column::number), (std::vector<std::string>{"1", "2"}));
    // A row says 加密成功 exactly when its file's output is there.
    for (const char* name : {"a", "b", "c"}) {
      const bool handled = std::find(c.handled.begin(), c.handled.end(), name) != c.handled.end();
      EXPECT_EQ(exists(std::string(name) + ".nef"), handled) << name;
    }
    std::vector<std::string> lines = lines_before;
    // The log gains one line for each handled file, in queue order: a failure for x, a success for
    // the others.
    for (const auto& name : c.handled) lines.push_back(path(name) + (name == "x" ? "|解密失败" : "|加密成功"));
    EXPECT_EQ(file_lines(), lines);
    EXPECT_EQ(box_texts().back(), finished);
    boxes_.clear();
  }
}

}  // namespace
}  // namespace quillet::pages
