// What becomes of the user's files when a job's output takes their place, and of an output whose
// run is killed: ravel.exe and quillet.exe under Wine, whose Recycle Bin is the freedesktop trash
// in $XDG_DATA_HOME (the Wine session's own).
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using e2e::ravel::main_caption;
using e2e::ravel::run_quillet;
using e2e::ravel::settings_key;

// Column of the file list that holds each row's status text, read with list_cell.
constexpr int status_column = 3;

// The names in a folder, with their sizes, in order of name.
std::vector<std::pair<std::string, std::uint64_t>> entries_of(const std::string& folder) {
  std::vector<std::pair<std::string, std::uint64_t>> entries;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(e2e::to_wide(folder + "\\*").c_str(), &entry);
  // A folder that cannot be searched, such as a missing one, gives an empty list.
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    // Skips every name that begins with a dot, which includes "." and "..".
    if (entry.cFileName[0] == L'.') continue;
    // Joins the two 32-bit halves of the size: a high part of 1 and a low part of 5 give
    // 4294967301.
    entries.emplace_back(e2e::to_gbk(entry.cFileName),
                         (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  // Pairs sort by name first, so the order is that of the names, and the size only settles equal
  // names.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : entries_of(folder)) names.push_back(entry.first);
  return names;
}

// A Linux folder as Wine shows it (drive Z: is the root).
std::string wine_path(std::string unix_path) {
  // For example, "/dev/shm/x" becomes "Z:\dev\shm\x".
  std::replace(unix_path.begin(), unix_path.end(), '/', '\\');
  return "Z:" + unix_path;
}

// The files of the Recycle Bin: $XDG_DATA_HOME/Trash/files.
std::optional<std::string> recycled_files() {
  wchar_t data_home[MAX_PATH] = {};
  // A return of 0 means the variable is unset. The case then stops at its ASSERT instead of
  // guessing where the trash is.
  if (GetEnvironmentVariableW(L"XDG_DATA_HOME", data_home, MAX_PATH) == 0) return std::nullopt;
  return wine_path(e2e::to_gbk(data_home)) + "\\Trash\\files";
}

// A folder on another volume than the Recycle Bin, which the bin does not take files from.
class OtherVolumeFolder {
public:
  // The process id in the name keeps parallel runs apart. A failure of CreateDirectoryW is not
  // checked, so a folder that already exists is used as it is.
  OtherVolumeFolder() : path_(wine_path("/dev/shm/quillet-e2e-" + std::to_string(GetCurrentProcessId()))) {
    CreateDirectoryW(e2e::to_wide(path_).c_str(), nullptr);
  }
  ~OtherVolumeFolder() {
    // Deletes only the files directly in the folder, then the folder itself; RemoveDirectoryW
    // fails without a word if anything else is left.
    for (const auto& name : names_in(path_)) e2e::delete_file(*this / name);
    RemoveDirectoryW(e2e::to_wide(path_).c_str());
  }
  // Copies are forbidden, so that only one object ever removes the folder.
  OtherVolumeFolder(const OtherVolumeFolder&) = delete;
  OtherVolumeFolder& operator=(const OtherVolumeFolder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

class ReplacedFiles : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    // A stored firstrun of "1" lets ravel.exe open its main window without the first-run greeting.
    e2e::registry::write_string(settings_key, "firstrun", "1");
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  // path.nef of "first", and path holding "edited since" beside it.
  static void encrypted_then_edited(const std::string& path) {
    ASSERT_TRUE(e2e::write_file(path, "first"));
    // Encryption leaves path in place beside path.nef. Overwriting path afterwards makes the file
    // on disk differ from the decrypted output, so the tests can tell which one is where.
    ASSERT_EQ(run_quillet("encrypt --pass env:PW \"" + path + "\""), 0u);
    ASSERT_TRUE(e2e::write_file(path, "edited since"));
  }

  e2e::TempFolder folder_;
};

TEST_F(ReplacedFiles, TheFilePageRecyclesTheFilesItReplacesAndKeepsThoseTheBinDoesNotTake) {
  const auto bin = recycled_files();
  ASSERT_TRUE(bin) << "XDG_DATA_HOME names the Recycle Bin's folder under Wine";
  const std::string name = "plan-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const std::string replaced = folder_ / name;
  OtherVolumeFolder elsewhere;
  const std::string kept = elsewhere / "kept.txt";
  encrypted_then_edited(replaced);
  encrypted_then_edited(kept);
  {
    // The app lives in this block only, so its exit has been awaited before the files are examined
    // below.
    auto app = e2e::App::start({.program = RAVEL_EXE, .arguments = "\"" + replaced + ".nef\" \"" + kept + ".nef\""});
    const auto main = app.window(main_caption);
    ASSERT_TRUE(main);
    const auto list = main.by_class("SysListView32");
    // Both .nef paths given on the command line must reach the list before the job starts.
    ASSERT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 2; }));
    // Both edit boxes get "pw", the password encrypted_then_edited used.
    main.edit(0).set_text("pw");
    main.edit(1).set_text("pw");
    main.click_button("开始加解密");
    auto box = app.message_box();
    EXPECT_EQ(box.text(), "所有操作已经完成，请查看状态一栏的提示。");
    box.ok();
    EXPECT_EQ(list.list_cell(0, status_column), "解密成功");
    EXPECT_EQ(list.list_cell(1, status_column), "旧文件未能放入回收站，未替换");
    const auto log = e2e::read_file(app.path_in_folder("remenber.log")).value_or("");
    // read_file's empty fallback means a missing log fails this check too, and the log text is
    // printed on failure.
    EXPECT_NE(log.find("|" + kept + "|解密失败\r\n"), std::string::npos) << log;
    main.click_label("退出");
    EXPECT_EQ(app.wait_exit(), 0u);
  }
  // The file in the temporary folder now holds the decrypted "first", and its edited content has
  // gone to the bin.
  EXPECT_EQ(e2e::read_file(replaced), "first");
  EXPECT_EQ(e2e::read_file(*bin + "\\" + name), "edited since");
  // The file is removed from the bin so that later runs do not collect copies there.
  e2e::delete_file(*bin + "\\" + name);
  // The file on the other volume keeps its edited content, and only it and its .nef are left in
  // that folder.
  EXPECT_EQ(e2e::read_file(kept), "edited since");
  EXPECT_EQ(names_in(elsewhere.path()), (std::vector<std::string>{"kept.txt", "kept.txt.nef"}));
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{name, name + ".nef"}));
}

TEST_F(ReplacedFiles, QuilletWithForceBinsTheFilesItReplacesAndKeepsThoseTheBinDoesNotTake) {
  const auto bin = recycled_files();
  ASSERT_TRUE(bin);
  const std::string name = "force-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const std::string replaced = folder_ / name;
  OtherVolumeFolder elsewhere;
  const std::string kept = elsewhere / "kept.txt";
  encrypted_then_edited(replaced);
  encrypted_then_edited(kept);
  // With --force, exit code 1 is expected for the file the bin cannot take, and that file stays
  // untouched.
  EXPECT_EQ(run_quillet("decrypt --force --pass env:PW \"" + kept + ".nef\""), 1u) << "the bin did not take it";
  EXPECT_EQ(e2e::read_file(kept), "edited since");
  EXPECT_EQ(names_in(elsewhere.path()), (std::vector<std::string>{"kept.txt", "kept.txt.nef"}));
  // -f is given here where --force was used above, and it is expected to replace the file and bin
  // the old one.
  EXPECT_EQ(run_quillet("decrypt -f --pass env:PW \"" + replaced + ".nef\""), 0u);
  EXPECT_EQ(e2e::read_file(replaced), "first");
  EXPECT_EQ(e2e::read_file(*bin + "\\" + name), "edited since");
  e2e::delete_file(*bin + "\\" + name);
}

TEST_F(ReplacedFiles, AKilledDecryptionLeavesNoPlainText) {
  const std::string big = folder_ / "big.bin";
  // 200u << 20 is 209715200 bytes. The file is this large so that decryption lasts long enough to
  // be caught mid-write.
  ASSERT_TRUE(e2e::write_file(big, std::string(200u << 20, 'p')));
  ASSERT_EQ(run_quillet("encrypt --pass env:PW \"" + big + "\""), 0u);
  // The source is deleted so that the folder holds only the .nef and whatever the run writes.
  ASSERT_TRUE(e2e::delete_file(big));

  // PW is set directly because run_quillet waits for the process to end, and this case must kill
  // it while it runs.
  SetEnvironmentVariableW(L"PW", L"pw");
  std::wstring command = L"\"" + e2e::to_wide(e2e::windows_path(QUILLET_EXE)) + L"\" decrypt --pass env:PW \"" +
                         e2e::to_wide(big) + L".nef\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &process));
  // Killed once its output holds plain text.
  const bool writing = e2e::wait_until(
      [&] {
        const auto entries = entries_of(folder_.path());
        // A name beginning with "~" and holding more than zero bytes counts as output being
        // written.
        const auto holds_data = [](const auto& e) { return e.first.starts_with("~") && e.second > 0; };
        // Also ends the wait when quillet.exe has already finished, so the loop does not run the
        // full minute; the exit code check below then fails.
        return std::any_of(entries.begin(), entries.end(), holds_data) ||
               WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
      },
      60'000);
  EXPECT_TRUE(writing);
  // Exit code 9 marks the kill, so that the check below can tell it apart from an exit of
  // quillet.exe itself.
  EXPECT_TRUE(TerminateProcess(process.hProcess, 9));
  WaitForSingleObject(process.hProcess, 60'000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 9u) << "quillet.exe ended before it was killed";
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // After the kill, the folder must come to hold only the .nef; the check waits up to 5000 ms for
  // this.
  const auto only_the_source = [&] { return names_in(folder_.path()) == std::vector<std::string>{"big.bin.nef"}; };
  EXPECT_TRUE(e2e::wait_until(only_the_source, 5000)) << "left: " << names_in(folder_.path()).size() << " files";
}

}  // namespace
