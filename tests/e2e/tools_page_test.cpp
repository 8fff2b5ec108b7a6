// The tools page of ravel.exe end to end: an MD5 of a file typed into the MD5 box, a split whose
// merge script Wine's cmd runs to join the pieces again, and links converted as the user types.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;
using e2e::ravel::edit_in;


// Keys the way the keyboard delivers them: a character arrives as WM_CHAR; Enter as a key press
// that the program's message loop turns into its character.
void type_chars(const e2e::Control& box, std::string_view gbk) {
  for (const wchar_t c : e2e::to_wide(gbk)) PostMessageW(box.hwnd(), WM_CHAR, c, 1);
}
void press_enter(const e2e::Control& box) {
  const UINT scan = MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC);
  PostMessageW(box.hwnd(), WM_KEYDOWN, VK_RETURN, 1 | (scan << 16));
  PostMessageW(box.hwnd(), WM_KEYUP, VK_RETURN, 1 | (scan << 16) | (3u << 30));
}

class RavelToolsPage : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::registry::write_string(settings_key, "firstrun", "1");
    app_.emplace(e2e::App::start(RAVEL_EXE));
    main_ = app_->window(main_caption);
    ASSERT_TRUE(main_);
    main_.click_label("其它功能");
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  std::optional<e2e::App> app_;
  e2e::Window main_;
  e2e::TempFolder folder_;
};

TEST_F(RavelToolsPage, Md5OfATypedPathThenInCapitals) {
  ASSERT_TRUE(e2e::write_file(folder_ / "abc.txt", "abc"));
  const auto box = edit_in(main_, "取MD5值(支持拖放文件)", 0);
  box.set_text(folder_ / "abc.txt");
  main_.click_button("计算MD5");
  EXPECT_EQ(box.wait_text("900150983cd24fb0d6963f7d28e17f72"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(e2e::wait_until([&] { return main_.button("计算MD5").enabled(); }));
  main_.click_label("以大写字母显示");
  EXPECT_EQ(box.wait_text("900150983CD24FB0D6963F7D28E17F72"), "900150983CD24FB0D6963F7D28E17F72");

  // A path that names no file is reported, and the box keeps it.
  main_.click_label("以大写字母显示");
  box.set_text(folder_ / "missing.bin");
  main_.click_button("计算MD5");
  auto message = app_->message_box();
  EXPECT_EQ(message.text(), "无法打开这个文件，请确认文件存在并且没有被其它程序占用！");
  message.ok();
  EXPECT_EQ(box.text(), folder_ / "missing.bin");
}

TEST_F(RavelToolsPage, SplitThenTheMergeScriptRunByCmdRebuildsTheFile) {
  // 61 pieces of a name long enough that one copy command cannot join them all.
  std::string source(60 * 204'800 + 1000, '\0');
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 13 % 251);
  const std::string name = "my file & 100% " + std::string(130, 'x') + ".bin";
  ASSERT_TRUE(e2e::write_file(folder_ / name, source));
  ASSERT_TRUE(CreateDirectoryW(e2e::to_wide(folder_ / "out").c_str(), nullptr));

  const std::string_view group = "文件分割及合并(可拖放)";
  edit_in(main_, group, 0).set_text(folder_ / name);
  edit_in(main_, group, 1).set_text(folder_ / "out");
  edit_in(main_, group, 2).set_text("200");
  main_.click_button("开始分割文件");
  auto question = app_->message_box();
  EXPECT_EQ(question.text(), "分割文件完成！是否打开文件所在的文件夹？");
  question.cancel();
  EXPECT_EQ(e2e::read_file(folder_ / ("out\\" + name + ".1")).value_or("").size(), 204'800u);
  EXPECT_EQ(e2e::read_file(folder_ / ("out\\" + name + ".61")).value_or("").size(), 1000u);
  EXPECT_FALSE(e2e::file_exists(folder_ / ("out\\" + name + ".62")));
  const auto log = e2e::read_file(app_->path_in_folder("remenber.log")).value_or("");
  const std::string first_line = log.substr(0, log.find("\r\n") + 2);
  EXPECT_TRUE(first_line.starts_with("c|")) << first_line;
  EXPECT_TRUE(first_line.ends_with(std::string("|").append(folder_ / name).append("|分割成功\r\n"))) << first_line;

  // The user double-clicks the script in the pieces' folder; it waits for a key twice.
  const std::string script = folder_ / ("out\\双击合并" + name + ".bat");
  ASSERT_TRUE(e2e::write_file(folder_ / "keys.txt", "\r\n\r\n"));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE keys = CreateFileW(e2e::to_wide(folder_ / "keys.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(keys, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = keys;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // As the shell starts a script: the quoted path in one more pair of quotes, which cmd takes off.
  std::wstring command = L"cmd.exe /c \"\"" + e2e::to_wide(script) + L"\"\"";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             e2e::to_wide(folder_ / "out").c_str(), &startup, &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30'000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(keys);
  EXPECT_TRUE(e2e::read_file(folder_ / ("out\\" + name)) == source) << "the joined file differs from the source";
}

TEST_F(RavelToolsPage, ATypedAddressConvertsOnEnter) {
  const std::string_view group = "下载地址转换(请键入、粘贴待转换的地址并按|回车键|)";
  const auto plain = edit_in(main_, group, 0);
  const auto thunder = edit_in(main_, group, 1);
  const auto flashget = edit_in(main_, group, 2);
  const auto qq = edit_in(main_, group, 3);
  type_chars(plain, "ftp://host/a b.iso");
  EXPECT_EQ(plain.wait_text("ftp://host/a b.iso"), "ftp://host/a b.iso");
  // Each key converted the text before it: the last character is not in the links yet.
  EXPECT_EQ(qq.wait_text("qqdl://ZnRwOi8vaG9zdC9hIGIuaXM="), "qqdl://ZnRwOi8vaG9zdC9hIGIuaXM=");
  press_enter(plain);
  EXPECT_EQ(thunder.wait_text("thunder://QUFmdHA6Ly9ob3N0L2EgYi5pc29aWg=="), "thunder://QUFmdHA6Ly9ob3N0L2EgYi5pc29aWg==");
  EXPECT_EQ(flashget.wait_text("flashget://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0="),
            "flashget://W0ZMQVNIR0VUXWZ0cDovL2hvc3QvYSBiLmlzb1tGTEFTSEdFVF0=");
  EXPECT_EQ(qq.wait_text("qqdl://ZnRwOi8vaG9zdC9hIGIuaXNv"), "qqdl://ZnRwOi8vaG9zdC9hIGIuaXNv");
  EXPECT_EQ(plain.text(), "ftp://host/a b.iso");

  // A secure address converts to nothing: the other boxes wait.
  plain.set_text("https://host/a");
  press_enter(plain);
  EXPECT_EQ(thunder.wait_text("正在等待输入或输入不完整！"), "正在等待输入或输入不完整！");
}

}  // namespace
