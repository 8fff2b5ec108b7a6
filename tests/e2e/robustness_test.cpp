// ravel.exe end to end under hostile conditions: stored settings of the wrong kind or far out of
// range, and the main window closed while three jobs are writing.
#include "driver.h"
#include "ravel_program.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using e2e::ravel::settings_key;
using e2e::ravel::main_caption;
using e2e::ravel::edit_in;
using e2e::ravel::run_quillet;


// Every file below a Windows folder, by its path below it.
std::vector<std::string> files_below(const std::string& folder) {
  std::vector<std::string> found;
  const std::filesystem::path root(e2e::to_wide(folder));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) found.push_back(e2e::to_gbk(entry.path().lexically_relative(root).wstring()));
  }
  return found;
}

class Robustness : public ::testing::Test {
protected:
  void SetUp() override { e2e::registry::delete_key(settings_key); }
  void TearDown() override { e2e::registry::delete_key(settings_key); }
};

TEST_F(Robustness, SettingsOfTheWrongKindOrOutOfRangeStartTheProgramNormally) {
  e2e::registry::write_string(settings_key, "firstrun", "1");
  e2e::registry::write_string(settings_key, "logmax", "lots");  // a text where a number belongs
  e2e::registry::write_string(settings_key, "exitsavewindow", "1");
  e2e::registry::write_dword(settings_key, "exitleft", 0x7FFF0000);
  e2e::registry::write_dword(settings_key, "exittop", static_cast<DWORD>(-2'000'000));
  e2e::registry::write_string(settings_key, "exitsavepage", "99999999999");
  e2e::registry::write_dword(settings_key, "lasttype", 2);
  e2e::registry::write_string(settings_key, "lastpassword", "%%% not a stored password %%%");

  auto app = e2e::App::start(RAVEL_EXE);
  const e2e::Window main = app.window(main_caption);
  ASSERT_TRUE(main);
  EXPECT_FALSE(app.find_message_box(1000));
  // The far-off position is not applied: the window stays where the user can reach it.
  const RECT at = main.rect();
  EXPECT_LT(at.left, 4000);
  EXPECT_GT(at.top, -100);
  // A page number beyond the pages opens the first page; the text limit reads as none and
  // becomes the default.
  EXPECT_TRUE(main.button("开始文本加密"));
  const auto page_box = main.find(
      {.text = "退出时记录正在使用的选项卡，下次启动时恢复", .class_name = "Button", .visible_only = false});
  ASSERT_TRUE(page_box);
  EXPECT_TRUE(page_box->checked());
  EXPECT_TRUE(main.find({.text = "500", .class_name = "Edit", .visible_only = false}));
  EXPECT_EQ(e2e::registry::read_dword(settings_key, "logmax"), 500u);
  main.close();
  EXPECT_EQ(app.wait_exit(), 0u);
}

TEST_F(Robustness, ClosingWhileThreeJobsRunRemovesWhatTheyWereWritingAndEnds) {
  e2e::TempFolder folder;
  // Bytes that do not compress, so that compressing them takes a while.
  std::string noise(160u << 20, '\0');
  unsigned state = 2024;
  for (std::size_t i = 0; i + 4 <= noise.size(); i += 4) {
    state = state * 1664525u + 1013904223u;
    std::memcpy(&noise[i], &state, 4);
  }
  const std::string big = folder / "big.bin";
  ASSERT_TRUE(e2e::write_file(big, noise));
  noise.clear();
  ASSERT_TRUE(CreateDirectoryW(e2e::to_wide(folder / "pieces").c_str(), nullptr));

  e2e::registry::write_string(settings_key, "firstrun", "1");
  auto app = e2e::App::start({.program = RAVEL_EXE, .arguments = "\"" + big + "\""});
  const e2e::Window main = app.window(main_caption);
  ASSERT_TRUE(main);

  // The batch job compresses the file before it encrypts it.
  main.click_label("加密前压缩文件");
  main.edit(0).set_text("pw");
  main.edit(1).set_text("pw");
  main.click_button("开始加解密");
  const auto queue = main.by_class("SysListView32");
  ASSERT_TRUE(e2e::wait_until([&] { return queue.list_cell(0, 3) == "压缩中"; })) << queue.list_cell(0, 3);

  main.click_label("其它功能");
  const std::string_view split = "文件分割及合并(可拖放)";
  edit_in(main, split, 0).set_text(big);
  edit_in(main, split, 1).set_text(folder / "pieces");
  edit_in(main, split, 2).set_text("1024");
  edit_in(main, "取MD5值(支持拖放文件)", 0).set_text(big);
  main.click_button("计算MD5");
  main.click_button("开始分割文件");
  // The window closes while the split writes its pieces (they are placed together at the end).
  EXPECT_TRUE(e2e::wait_until([&] {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(e2e::to_wide(folder / "pieces\\~*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
  }));
  main.close();
  EXPECT_EQ(app.wait_exit(), 0u);
  // Nothing half written stays: no temporary, no scratch archive, no piece without the others.
  // Only what was finished may: the source and, had the batch job ended before the close, its
  // encrypted file, which is only ever placed whole.
  int pieces = 0;
  bool script = false;
  for (const auto& name : files_below(folder.path())) {
    if (name.starts_with("pieces\\big.bin.")) {
      ++pieces;
      EXPECT_EQ(e2e::read_file(folder / name).value_or("").size(), 1u << 20) << name;
    } else if (name == "pieces\\双击合并big.bin.bat") {
      script = true;
    } else if (name != "big.bin.nez") {
      EXPECT_EQ(name, "big.bin");
    }
  }
  EXPECT_TRUE(script ? pieces == 160 : pieces == 0) << pieces << " pieces";
}

// A .nez file whose archive names the .nez file itself, in other case and with a trailing dot, and
// a file of the user's beside it: on a file system that ignores both, quillet.exe fails on it as
// on a damaged archive and changes nothing.
TEST_F(Robustness, ANezFileWhoseArchiveNamesItselfChangesNothing) {
  e2e::TempFolder folder;
  ASSERT_TRUE(e2e::write_file(folder / "payload", quillet::test_support::zip_archive(
                                                      {{"precious.txt", "replaced"}, {"VICTIM.NEZ.", "replaced"}})));
  ASSERT_EQ(run_quillet("encrypt --pass env:PW \"" + folder / "payload" + "\""), 0u);
  ASSERT_TRUE(MoveFileW(e2e::to_wide(folder / "payload.nef").c_str(), e2e::to_wide(folder / "victim.nez").c_str()));
  ASSERT_TRUE(e2e::delete_file(folder / "payload"));
  ASSERT_TRUE(e2e::write_file(folder / "precious.txt", "the user's precious file"));
  const auto nez = e2e::read_file(folder / "victim.nez");

  EXPECT_EQ(run_quillet("decrypt --pass env:PW \"" + folder / "victim.nez" + "\""), 1u);
  EXPECT_EQ(e2e::read_file(folder / "victim.nez"), nez);
  EXPECT_EQ(e2e::read_file(folder / "precious.txt"), "the user's precious file");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(e2e::to_wide(folder.path())))) {
    names.insert(e2e::to_gbk(entry.path().filename().wstring()));
  }
  EXPECT_EQ(names, (std::set<std::string>{"precious.txt", "victim.nez"}));
}

}  // namespace
