// Runs the built quillet in a temporary folder with a UTF-8 locale, as a user's shell would.
#include "crypto/key_texts.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Test sources are compiled to GBK; what the terminal sees here is UTF-8.
std::string utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class Quillet : public ::testing::Test {
protected:
  void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }
  [[nodiscard]] std::string read(const std::string& name) const { return folder_.read(name); }
  [[nodiscard]] bool exists(const std::string& name) const { return folder_.exists(name); }

  quillet::test_support::TempFolder folder_{"quillet-cli"};
  const fs::path& root_ = folder_.root();

  // Runs quillet with arguments (already quoted for the shell) in the folder, with stdin as input
  // and environment assignments in front. There is no terminal: passwords come through --pass.
  Outcome run(const std::string& arguments, const std::string& input = "", const std::string& environment = "") {
    write(".in", input);
    const std::string command = "cd '" + root_.string() + "' && env LC_ALL=C.UTF-8 PW=secret " + environment +
                                " setsid '" QUILLET_BINARY "' " + arguments + " <.in >.out 2>.err";
    const int status = std::system(command.c_str());
    Outcome result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(".out"), read(".err")};
    for (const char* name : {".in", ".out", ".err"}) fs::remove(root_ / name);
    return result;
  }

};

TEST_F(Quillet, EncryptsAndDecryptsFilesByTheirNames) {
  const std::string name = utf8(u8"计划.doc");
  write(name, "plan of the year");
  write("notes.txt", "");
  Outcome r = run("encrypt --pass env:PW '" + name + "' notes.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(utf8(u8"加密成功")), std::string::npos);
  EXPECT_EQ(read(name + ".nef").size(), 24u + 34u);

  fs::copy_file(root_ / fs::u8path(name + ".nef"), root_ / fs::u8path(utf8(u8"plan_加密.doc.bak")));
  fs::remove(root_ / fs::u8path(name));
  fs::remove(root_ / "notes.txt");
  r = run("decrypt --pass env:PW '" + name + ".nef' notes.txt.nef '" + utf8(u8"plan_加密.doc.bak") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read(name), "plan of the year");
  EXPECT_TRUE(exists("notes.txt"));
  EXPECT_EQ(read("notes.txt"), "");
  EXPECT_EQ(read(utf8(u8"plan_解密.doc")), "plan of the year");
}

TEST_F(Quillet, CompressesIntoNezAndUnpacksItAgain) {
  const std::string name = utf8(u8"报告 第1版.txt");
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "a line that compresses well\n";
  write(name, text);
  write(name + ".zip", "the user's own zip file");
  Outcome r = run("encrypt --zip --pass env:PW '" + name + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_LT(read(name + ".nez").size(), text.size() / 10);

  fs::remove(root_ / fs::u8path(name));
  r = run("decrypt --pass env:PW '" + name + ".nez'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(name + ": " + utf8(u8"解密成功")), std::string::npos) << r.err;
  EXPECT_EQ(read(name), text);
  EXPECT_EQ(read(name + ".zip"), "the user's own zip file");
  EXPECT_EQ(folder_.names(), (std::set<std::string>{name, name + ".nez", name + ".zip"})) << "no scratch file is left";
}

TEST_F(Quillet, AFailedFileDoesNotStopTheOthers) {
  write("a", "first");
  write("b", "second");
  ASSERT_EQ(run("encrypt --pass env:PW a").status, 0);
  ASSERT_EQ(run("encrypt --pass env:PW b", "", "PW=other").status, 0);
  write("a", "existing a");
  const Outcome r = run("decrypt --pass env:PW b.nef missing.nef plain.txt a.nef");
  EXPECT_EQ(r.status, 1);
  // The wrong password shows both of the file cipher's messages; the last file still decrypts.
  EXPECT_NE(r.err.find(utf8(u8"您输入的密码错误！请重新输入或者尝试密码找回！")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(utf8(u8"原始文件出错！")), std::string::npos);
  EXPECT_NE(r.err.find("plain.txt: not an encrypted file name"), std::string::npos);
  EXPECT_EQ(read("b"), "second");
  EXPECT_EQ(read("a"), "first");
}

TEST_F(Quillet, EncryptsAndDecryptsTexts) {
  const std::string text = utf8(u8"第一行\n second line  \n");
  for (const char* cipher : {"aes", "blf"}) {
    const Outcome encrypted = run(std::string("encrypt-text --pass env:PW --cipher ") + cipher, text);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_TRUE(encrypted.out.ends_with(cipher == std::string("aes") ? "|AES\n" : "|BLF\n"));
    const Outcome decrypted = run("decrypt-text --pass env:PW", encrypted.out);
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, text);
  }
  // --raw passes GBK bytes unchanged both ways.
  const std::string gbk = "\xC4\xE3\xBA\xC3";  // 你好
  const Outcome raw = run("encrypt-text --raw --pass env:PW", gbk);
  EXPECT_EQ(run("decrypt-text --raw --pass env:PW", raw.out).out, gbk);
  EXPECT_EQ(run("decrypt-text --pass env:PW", raw.out).out, utf8(u8"你好"));
}

TEST_F(Quillet, TextFailures) {
  const Outcome encrypted = run("encrypt-text --pass env:PW", "secret text");
  Outcome r = run("decrypt-text --pass env:PW", encrypted.out, "PW=wrong");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(utf8(u8"您的密码输入错误！请重新输入或使用密码找回！")), std::string::npos);

  r = run("encrypt-text --pass env:PW", utf8(u8"smile 😀"));  // not in GBK
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("GBK"), std::string::npos);

  r = run("encrypt-text --pass env:PW", utf8(u8"  　 "));  // spaces only, the full-width one too
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(utf8(u8"请输入一些文本再加密吧...")), std::string::npos);

  r = run("encrypt-text --pass env:EMPTY", "text", "EMPTY=");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(utf8(u8"请先输入密码再加密吧...")), std::string::npos);
}

TEST_F(Quillet, PasswordFromAFileAndKeySeedFromTheEnvironment) {
  write("pw.txt", utf8(u8"密码\nignored second line\n"));
  const Outcome encrypted = run("encrypt-text --pass file:pw.txt", "text");
  ASSERT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(run("decrypt-text --pass env:PW", encrypted.out, "PW=" + utf8(u8"密码")).out, "text");
  // Another well-formed key seed derives other keys; a malformed one is ignored.
  const std::string other_seed = "QUILLET_KEYSEED=" + std::string(1024, '7');
  EXPECT_EQ(run("decrypt-text --pass file:pw.txt", encrypted.out, other_seed).status, 1);
  EXPECT_EQ(run("decrypt-text --pass file:pw.txt", encrypted.out, "QUILLET_KEYSEED=short").out, "text");
}

TEST_F(Quillet, UsageErrorsExitWithTwo) {
  write("a", "data");
  for (const char* arguments : {"", "frobnicate", "encrypt", "encrypt --pass secret a", "decrypt --zip --pass env:PW a.nef",
                                "encrypt --pass env:UNSET_VARIABLE a", "decrypt --pass file:missing a.nef",
                                "encrypt a"}) {
    const Outcome r = run(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
  EXPECT_FALSE(exists("a.nef"));
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--pass env:NAME"), std::string::npos);
  EXPECT_NE(help.out.find(utf8(u8"name_加密.ext.xyz")), std::string::npos);  // in the terminal's encoding
}

}  // namespace
