// The text page end to end: a Chinese text encrypted and decrypted in the editor, checked against
// the command-line tool; the log lines and the remembered password; opening and saving a file
// through the system's dialogs.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>
#include <wincrypt.h>

#include <cstdio>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;

// The password reaches quillet.exe through this environment variable, via the env: form of --pass,
// so it is not on the command line.
constexpr std::string_view password_variable = "QUILLET_E2E_TEXT_PASSWORD";

using e2e::ravel::marker_path;

// The local date as the log writes it.
std::string today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[64];
  // Month and day are written with %d, so they carry no leading zero.
  std::snprintf(text, sizeof text, "%d年%d月%d日", now.wYear, now.wMonth, now.wDay);
  return text;
}

// What a run of quillet.exe gave back: its exit code and everything it wrote to standard output
// and standard error.
struct Outcome {
  DWORD exit_code = 0;
  std::string out;
};

// Runs quillet.exe with arguments, input on its standard input; its standard output comes back.
Outcome run_quillet(std::string_view arguments, std::string_view input) {
  e2e::TempFolder folder;
  EXPECT_TRUE(e2e::write_file(folder / "in", input));
  // The handles are made inheritable, and CreateProcessW below passes TRUE for inheritance; both
  // are needed for the child to use them as its standard handles.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(e2e::to_wide(folder / "in").c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  // Standard output and standard error go to the same file, so out holds both.
  HANDLE out = CreateFileW(e2e::to_wide(folder / "out").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = out;
  // The program path is quoted so spaces in it survive; the arguments follow exactly as given.
  std::wstring command = L"\"" + e2e::to_wide(e2e::windows_path(QUILLET_EXE)) + L"\" " + e2e::to_wide(arguments);
  PROCESS_INFORMATION process{};
  Outcome outcome;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &process)) {
    // Waits at most default_timeout for the child, then reads its exit code.
    WaitForSingleObject(process.hProcess, e2e::default_timeout());
    GetExitCodeProcess(process.hProcess, &outcome.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "quillet.exe did not start";
  }
  // The parent's copies of the handles are closed before the output file is read.
  CloseHandle(in);
  CloseHandle(out);
  // An output file that cannot be read gives an empty string.
  outcome.out = e2e::read_file(folder / "out").value_or("");
  return outcome;
}

// What DPAPI gives back for a "dpapi:" value; nullopt for anything else.
std::optional<std::string> unseal(std::string_view stored) {
  constexpr std::string_view prefix = "dpapi:";
  if (!stored.starts_with(prefix)) return std::nullopt;
  const std::string base64(stored.substr(prefix.size()));
  DWORD size = 0;
  // The first call passes a null buffer and only learns the decoded size; the second call fills
  // the buffer.
  if (!CryptStringToBinaryA(base64.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) {
    return std::nullopt;
  }
  std::string sealed(size, '\0');
  if (!CryptStringToBinaryA(base64.c_str(), 0, CRYPT_STRING_BASE64, reinterpret_cast<BYTE*>(sealed.data()), &size,
                            nullptr, nullptr)) {
    return std::nullopt;
  }
  DATA_BLOB in{size, reinterpret_cast<BYTE*>(sealed.data())};
  DATA_BLOB plain{};
  // CRYPTPROTECT_UI_FORBIDDEN keeps the call from ever showing a prompt; the value unseals only
  // for the same Windows user who sealed it.
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) {
    return std::nullopt;
  }
  std::string result(reinterpret_cast<const char*>(plain.pbData), plain.cbData);
  // CryptUnprotectData allocated the plain buffer, so it is freed with LocalFree once it has been
  // copied.
  LocalFree(plain.pbData);
  return result;
}

class TextPage : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(marker_path());
    e2e::registry::write_string(settings_key, "firstrun", "1");  // no greeting
    app_.emplace(e2e::App::start(RAVEL_EXE));
    main_ = app_->window(main_caption);
    ASSERT_TRUE(main_);
    main_.click_label("文本加解密");
    // Page 0 shows: its editor and two password boxes are the visible edit boxes, in that order.
    editor_ = main_.edit(0);
    password_ = main_.edit(1);
    repeat_ = main_.edit(2);
    ASSERT_TRUE(editor_ && password_ && repeat_);
  }
  // Leaving through the exit label and waiting for the process ends the program before the
  // settings key is deleted.
  void TearDown() override {
    if (main_) main_.click_label("退出");
    if (app_) (void)app_->wait_exit();
    e2e::registry::delete_key(settings_key);
  }

  // Waits until a job has put a new text into the editor and given both buttons back.
  std::string wait_for_job(std::string_view before) const {
    // All three conditions are needed: the buttons may be enabled before the job starts, so the
    // changed text shows that the job ran.
    EXPECT_TRUE(e2e::wait_until([&] {
      return editor_.text() != before && main_.button("开始文本加密").enabled() &&
             main_.button("开始文本解密").enabled();
    }));
    // After a timeout the current text is returned anyway, and the EXPECT has already failed.
    return editor_.text();
  }

  std::optional<e2e::App> app_;
  e2e::Window main_;
  e2e::Control editor_, password_, repeat_;
};

TEST_F(TextPage, AChineseTextEncryptsAndDecryptsBackExactly) {
  // Spaces and line ends at both ends, an empty line and a two-byte GBK character: the round trip
  // must keep every byte.
  const std::string plain = "  第一行：加密测试 \r\n\r\n第二行\xA1\xA1 end  ";
  const std::string password = "密码 pw";
  editor_.set_text(plain);
  password_.set_text(password);
  repeat_.set_text(password);

  main_.click_button("开始文本加密");
  const std::string encrypted = wait_for_job(plain);
  // The text is the base64 of the plain bytes plus 36 more characters; for example, a 10-byte text
  // would give 4 * 4 + 36 = 52.
  EXPECT_EQ(encrypted.size(), 4 * ((plain.size() + 2) / 3) + 36);
  // Either suffix is accepted, since both name a cipher the tool can read.
  EXPECT_TRUE(encrypted.ends_with("|AES") || encrypted.ends_with("|BLF")) << encrypted;

  // The command-line tool reads the page's text.
  SetEnvironmentVariableW(e2e::to_wide(password_variable).c_str(), e2e::to_wide(password).c_str());
  const Outcome cli = run_quillet("decrypt-text --raw --pass env:" + std::string(password_variable), encrypted);
  EXPECT_EQ(cli.exit_code, 0u) << cli.out;
  // With --raw the tool prints the plain text and nothing else.
  EXPECT_EQ(cli.out, plain);

  main_.click_button("开始文本解密");
  EXPECT_EQ(wait_for_job(encrypted), plain);
  EXPECT_FALSE(app_->find_message_box(500)) << "no message on success";

  // Log lines quote only the first 12 characters of the text, followed by ...
  const std::string excerpt = encrypted.substr(0, 12) + "...\"|已成功\r\n";
  // The newest line comes first: decryption, then encryption, then the line written when the log
  // was created, each with a leading code before the date.
  EXPECT_EQ(e2e::read_file(app_->path_in_folder("remenber.log")),
            "b|" + today() + "|解密文本\"" + excerpt + "b|" + today() + "|加密文本\"" + excerpt + "4|" + today() +
                "|创建日志文件|已成功\r\n");

  EXPECT_EQ(e2e::registry::read_dword(settings_key, "lasttype"), 1u);
  const std::string stored = e2e::registry::read_string(settings_key, "lastpassword").value_or("");
  // The last password is stored sealed by DPAPI for the current user, and it unseals to exactly
  // what was typed.
  EXPECT_EQ(unseal(stored), password) << stored;
}

TEST_F(TextPage, AWrongPasswordIsToldAndTheTextStays) {
  editor_.set_text("not an encrypted text, long enough to hold a verifier");
  password_.set_text("p");
  repeat_.set_text("p");
  main_.click_button("开始文本解密");
  auto box = app_->message_box();
  EXPECT_EQ(box.text(), "您的密码输入错误！请重新输入或使用密码找回！");
  box.ok();
  // The decrypt button comes back after the error, and the editor keeps the text it had.
  EXPECT_TRUE(e2e::wait_until([&] { return main_.button("开始文本解密").enabled(); }));
  EXPECT_EQ(editor_.text(), "not an encrypted text, long enough to hold a verifier");
}

TEST_F(TextPage, OpenAndSaveGoThroughTheSystemDialogs) {
  e2e::TempFolder folder;
  const std::string content = "从文件来的文本\r\n第二行";
  ASSERT_TRUE(e2e::write_file(folder / "来源.txt", content));

  main_.click_button("打开文件");
  // The open dialog is taken as the app's next message box; its first edit box takes the file
  // name.
  auto open = app_->message_box();
  ASSERT_TRUE(open);
  open.window().edit(0).set_text(folder / "来源.txt");
  EXPECT_TRUE(open.ok());
  EXPECT_EQ(editor_.wait_text(content), content);

  editor_.set_text("保存的文本\r\n");
  main_.click_button("保存文件");
  auto save = app_->message_box();
  ASSERT_TRUE(save);
  // The save dialog opens with *.txt in its name box.
  EXPECT_EQ(save.window().edit(0).text(), "*.txt");
  save.window().edit(0).set_text(folder / "保存.txt");
  EXPECT_TRUE(save.ok());
  // The file is written after the dialog closes, so its content is polled.
  EXPECT_TRUE(e2e::wait_until([&] { return e2e::read_file(folder / "保存.txt") == "保存的文本\r\n"; }));
}

}  // namespace
