// The settings actions against the real registry, shell link object and command interpreter.
#include "crypto/digest.h"
#include "support/fake_shell.h"
#include "platform/win32/com.h"
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_shell.h"
#include "settings/entry_password.h"
#include "settings/identification.h"
#include "settings/maintenance.h"
#include "settings/password_recovery.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <set>

namespace quillet::settings {
namespace {

using platform::win32::from_wide;
using platform::win32::to_wide;

// A key of the test's own, so the program's settings (used by end-to-end tests running at the
// same time) are never touched.
constexpr std::string_view test_root = "software\\Tessaly\\ravel-settings-test";

// The value as the registry holds it: its type and, for texts, the text.
struct RawValue {
  DWORD type = REG_NONE;
  // Filled only for REG_SZ values; other types leave it empty.
  std::string text;
};

// Opens the test key anew for each read, so it sees what the store wrote through its own handle.
// It returns nothing when the key or the value is missing.
std::optional<RawValue> raw_value(std::string_view name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(test_root).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  wchar_t data[1024] = {};
  // One wchar_t less than the buffer, so the zeroed last slot ends the text even when the stored
  // string has no terminator of its own.
  DWORD size = sizeof data - sizeof(wchar_t);
  RawValue value;
  const LSTATUS status =
      RegQueryValueExW(key, to_wide(name).c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // Only REG_SZ is decoded; a number or any other type is reported by its type alone.
  if (value.type == REG_SZ) value.text = from_wide(data);
  return value;
}

class Win32RegistryActions : public ::testing::Test {
protected:
  // Deletes the whole test key so each test starts with no values, whatever an earlier run left.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(test_root).c_str()); }
  // Deletes it again so nothing outlives the test.
  void TearDown() override { SetUp(); }
  platform::win32::RegistrySettingsStore store_{std::string(test_root)};
};

TEST_F(Win32RegistryActions, PasswordAndRecoveryAreWrittenAsTexts) {
  // The locker value for no entry password. It is computed before any save so that the clear below
  // can be checked against it.
  const std::string no_password = locker_value(identification_code("", "x"), current_locker_key(store_));
  ASSERT_EQ(save_entry_password(store_, "进入密码", "进入密码"), SaveEntryOutcome::saved);
  auto locker = raw_value(names::locker);
  ASSERT_TRUE(locker);
  EXPECT_EQ(locker->type, static_cast<DWORD>(REG_SZ));
  // The locker is kept as a text value, equal to locker_value of the saved password under the
  // current locker key.
  EXPECT_EQ(locker->text, locker_value("进入密码", current_locker_key(store_)));
  EXPECT_EQ(clear_entry_password(store_, no_password, "进入密码"), ClearEntryOutcome::cleared);
  EXPECT_EQ(raw_value(names::locker)->text, no_password);

  ASSERT_EQ(save_recovery(store_, "我的宠物？", "小白", "小白"), SaveRecoveryOutcome::saved);
  EXPECT_EQ(raw_value(names::recovery_question)->text, "我的宠物？");
  // The answer is stored as its digest, never as the typed text.
  EXPECT_EQ(raw_value(names::recovery_answer)->text, crypto::md5_hex("小白"));
  EXPECT_EQ(raw_value(names::recovery_answer)->type, static_cast<DWORD>(REG_SZ));

  // The resets delete the six values and leave the password.
  ASSERT_TRUE(store_.write_setting(names::log_limit, 500));
  ASSERT_TRUE(store_.write_setting(names::window_left, 10));
  delete_reset_settings(store_);
  // Every name in reset_setting_names is gone, while the locker and window_left keep their values.
  for (const std::string_view name : reset_setting_names) EXPECT_FALSE(raw_value(name)) << name;
  EXPECT_EQ(raw_value(names::locker)->text, no_password);
  EXPECT_TRUE(raw_value(names::window_left));
}

// The names directly inside a folder, files and folders alike.
std::set<std::string> names_in(const std::string& folder) {
  // Stays empty when the folder is missing or cannot be searched; the "." and ".." entries are
  // skipped.
  std::set<std::string> found;
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileW(to_wide(folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") found.insert(from_wide(name));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

// A folder in the temporary folder, deleted with all it holds afterwards.
class ScratchFolder {
public:
  // GetTempPathW ends its path with a backslash, so the name is appended directly; anything left
  // under that name by an earlier run is removed before the folder is created.
  explicit ScratchFolder(const std::string& name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    path_ = from_wide(temp) + name;
    remove_all(to_wide(path_));
    CreateDirectoryW(to_wide(path_).c_str(), nullptr);
  }
  ~ScratchFolder() { remove_all(to_wide(path_)); }
  // Copying is deleted, so exactly one object removes the folder.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

  [[nodiscard]] std::set<std::string> names() const { return names_in(path_); }

private:
  // Recurses into subfolders and resets each file's attributes to normal so that read-only and
  // hidden files can be deleted. The emptied folder is removed last.
  static void remove_all(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          remove_all(path);
        } else {
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }

  std::string path_;
};

void write_file(const std::string& path, std::string_view data, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  // CREATE_ALWAYS replaces any existing file. Attributes are set only after the handle is closed,
  // so a read-only attribute cannot block the write.
  HANDLE file = CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(file);
  SetFileAttributesW(to_wide(path).c_str(), attributes);
}

std::string read_file(const std::string& path) {
  HANDLE file = CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  char buffer[256] = {};
  DWORD got = 0;
  // Reads at most 256 bytes, enough for the short contents these tests write.
  ReadFile(file, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(file);
  return std::string(buffer, got);
}

// A program folder whose name holds everything the command interpreter treats specially.
constexpr std::string_view awkward_name = "程序 a&b %OS% 50%x (1) ^c";

// A program file renamed by the user, with the characters the interpreter treats specially
// outside quotes. (ASCII only: the test prefix reads scripts in a code page without Chinese.)
constexpr std::string_view awkward_program = "my ravel (2) 50%!&^x.exe";

TEST(Win32CleanScript, EmptiesItsFolderAfterTheProgramEndsAndKeepsTheProgramByItsName) {
  // The process id in the name keeps parallel runs in separate folders.
  ScratchFolder outer("quillet-clean-" + std::to_string(GetCurrentProcessId()));
  const std::string program = outer / awkward_name;
  ASSERT_TRUE(CreateDirectoryW(to_wide(program).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(to_wide(program + "\\sub").c_str(), nullptr));
  write_file(program + "\\" + std::string(awkward_program), "MZ program");
  write_file(program + "\\sub\\inner.txt", "stays");
  write_file(outer / "beside.txt", "stays");
  // Names the interpreter could misread, a hidden and a read-only file, ravel.exe itself, and a
  // name close to the program's; every one of them must be deleted.
  const std::set<std::string> others{"remenber.log", "readme.txt", "a b.txt",    "x&y.txt",      "%OS%.txt",
                                     "c^d (1).txt",  "说明.txt",   "noext",      "hidden.dll",   "readonly.txt",
                                     "ravel.exe",    "my ravel (2) 50%.exe"};
  for (const std::string& name : others) write_file(program + "\\" + name, "data");
  SetFileAttributesW(to_wide(program + "\\hidden.dll").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(to_wide(program + "\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  platform::win32::Win32FileSystem files;
  platform::win32::Win32Shell shell;
  platform::FakeFolders folders(program, outer.path() + "\\", outer.path());
  folders.program_file = awkward_program;
  // Writes the script and its lock into the program folder and starts the script; holding the
  // returned lock stands in for the running program.
  auto lock = start_clean_script(files, folders, shell);
  ASSERT_NE(lock, nullptr);

  // While the program runs (holds the lock), the script waits.
  Sleep(4000);
  // After four seconds with the lock held, nothing has been deleted and the script and its lock
  // have joined the folder.
  std::set<std::string> all = others;
  all.insert({std::string(awkward_program), "sub", "clean.bat", "clean.lock"});
  EXPECT_EQ(names_in(program), all);

  lock.reset();  // the program ends
  const std::set<std::string> left{std::string(awkward_program), "sub"};
  // Polls every 100 ms for at most 1200 rounds, about two minutes, until only the program and the
  // subfolder remain.
  for (int i = 0; i < 1200 && names_in(program) != left; ++i) Sleep(100);
  EXPECT_EQ(names_in(program), left);
  const std::string kept = program + "\\" + std::string(awkward_program);
  EXPECT_EQ(read_file(kept), "MZ program");
  // The script's last step cleared the read-only mark it put on the program.
  EXPECT_FALSE(GetFileAttributesW(to_wide(kept).c_str()) & FILE_ATTRIBUTE_READONLY);
  // Subfolders and what they hold are left alone.
  EXPECT_EQ(read_file(program + "\\sub\\inner.txt"), "stays");
  // Nothing beside the program folder is touched.
  EXPECT_EQ(outer.names(), (std::set<std::string>{"beside.txt", std::string(awkward_name)}));
}

struct LinkProperties {
  std::string target, working_folder, arguments;
  int show = 0;
};

// Returns an empty LinkProperties when the shell link object cannot be created or the link file
// cannot be loaded.
LinkProperties read_link(const std::string& link_path) {
  const platform::win32::ComApartment com;
  platform::win32::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()))) {
    return {};
  }
  const auto file = link.as<IPersistFile>(IID_IPersistFile);
  if (!file || FAILED(file->Load(to_wide(link_path).c_str(), STGM_READ))) return {};
  wchar_t target[MAX_PATH] = {}, folder[MAX_PATH] = {}, arguments[MAX_PATH] = {};
  LinkProperties p;
  link->GetWorkingDirectory(folder, MAX_PATH);
  link->GetArguments(arguments, MAX_PATH);
  link->GetShowCmd(&p.show);
  // The target as the link's item list holds it: Wine keeps the plain path only in the ANSI code
  // page, which in the test prefix has no Chinese characters.
  PIDLIST_ABSOLUTE items = nullptr;
  if (SUCCEEDED(link->GetIDList(&items)) && items) {
    SHGetPathFromIDListW(items, target);
    CoTaskMemFree(items);
  }
  p.target = from_wide(target);
  p.working_folder = from_wide(folder);
  p.arguments = from_wide(arguments);
  return p;
}

TEST(Win32DesktopShortcut, PointsAtRavelInTheProgramFolder) {
  // The program folder's name holds Chinese characters, so the paths must survive the
  // wide-character conversions.
  ScratchFolder program("quillet-shortcut-程序 " + std::to_string(GetCurrentProcessId()));
  ScratchFolder desktop("quillet-desktop-" + std::to_string(GetCurrentProcessId()));
  write_file(program / "ravel.exe", "MZ");
  platform::win32::Win32FileSystem files;
  platform::FakeFolders folders(program.path(), "", desktop.path());
  platform::win32::Win32Shell shell;

  // desktop_shortcut only describes the link from the folders; the shell creates the file.
  const auto link = desktop_shortcut(files, folders);
  ASSERT_TRUE(link);
  ASSERT_TRUE(shell.create_shortcut(*link));
  ASSERT_TRUE(shell.create_shortcut(*link)) << "a second one replaces the first";
  // Two creations leave a single link file on the desktop.
  EXPECT_EQ(desktop.names(), std::set<std::string>{"Quillet工具箱.lnk"});
  const LinkProperties read = read_link(desktop / "Quillet工具箱.lnk");
  EXPECT_EQ(read.target, program / "ravel.exe");
  EXPECT_EQ(read.working_folder, program.path());
  EXPECT_EQ(read.arguments, "");
  // The link opens the program in a normal window.
  EXPECT_EQ(read.show, SW_SHOWNORMAL);
}

}  // namespace
}  // namespace quillet::settings
