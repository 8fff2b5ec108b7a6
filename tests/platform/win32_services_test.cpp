/*
 * Checks the Win32 service wrappers against the live system instead of fakes, each test comparing
 * against what Windows itself reports back: shell link fields read through COM, file attributes,
 * raw clipboard data, the C library clock and GetVersion. The fixture gives each test its own
 * folder named after the process id and the test name. Paths handed out by path() are recorded so
 * TearDown can delete those files before removing the folder, which only goes once it is empty.
 * The instance-lock test sends from a second thread while this thread keeps dispatching window
 * messages until the send returns.
 */
#include "ui/file_dialogs.h"
#include "platform/win32/com.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_machine_facts.h"
#include "platform/win32/win32_secrets.h"
#include "platform/win32/win32_shell.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <ctime>
#include <thread>

namespace quillet::platform::win32 {
namespace {

using namespace std::string_literals;

// A fresh folder under the temporary folder, removed with its files afterwards.
class Win32ServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and different tests from sharing a folder.
    folder_ = Win32Folders().temporary_folder() + "quillet-services-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // CreateDirectoryW fails on a folder that already exists, so a folder left behind under the
    // same name stops the test here.
    ASSERT_TRUE(CreateDirectoryW(to_wide(folder_).c_str(), nullptr)) << folder_;
  }
  void TearDown() override {
    // Delete failures are ignored, so names that were reserved but never written cost nothing;
    // RemoveDirectoryW then fails if any other file was left inside.
    for (const auto& name : created_) DeleteFileW(to_wide(name).c_str());
    RemoveDirectoryW(to_wide(folder_).c_str());
  }
  // The path is recorded before it is returned, so it is cleaned up even when the test fails
  // before writing it.
  std::string path(const std::string& name) {
    created_.push_back(folder_ + "\\" + name);
    return created_.back();
  }
  static bool exists(const std::string& path) { return GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }
  static void write(const std::string& path, std::string_view data) {
    // CREATE_ALWAYS truncates an existing file; the ASSERT only returns from this helper, not from
    // the calling test.
    HANDLE file = CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
  }

  std::string folder_;
  std::vector<std::string> created_;
};

struct LinkProperties {
  std::string target, working_folder, description;
  int show = 0;
};

// Reads the link back through its own IShellLinkW, independently of Win32Shell. Any COM failure
// yields empty strings and show 0, so the test's comparisons fail instead of crashing.
LinkProperties read_link(const std::string& link_path) {
  // Declared first, so it outlives link and file, which are destroyed in reverse order of
  // declaration.
  const ComApartment com;
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()))) {
    return {};
  }
  const auto file = link.as<IPersistFile>(IID_IPersistFile);
  if (!file || FAILED(file->Load(to_wide(link_path).c_str(), STGM_READ))) return {};
  wchar_t target[MAX_PATH] = {}, folder[MAX_PATH] = {}, description[INFOTIPSIZE] = {};
  LinkProperties p;
  // SLGP_RAWPATH returns the stored path without expanding environment strings.
  link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  link->GetWorkingDirectory(folder, MAX_PATH);
  link->GetDescription(description, INFOTIPSIZE);
  link->GetShowCmd(&p.show);
  p.target = from_wide(target);
  p.working_folder = from_wide(folder);
  p.description = from_wide(description);
  return p;
}

TEST_F(Win32ServicesTest, ShortcutIsSavedAndReplaced) {
  const std::string target = path("ravel.exe");
  write(target, "MZ");
  // The non-ASCII name exercises the wide conversion of the link path.
  const std::string link = path("Quillet工具箱.lnk");
  Win32Shell shell;

  // From the checks below, the fields are the link path, target, working folder and description,
  // in that order.
  ASSERT_TRUE(shell.create_shortcut({link, target, folder_, "第一个"}));
  ASSERT_TRUE(exists(link));
  auto read = read_link(link);
  EXPECT_EQ(read.target, target);
  EXPECT_EQ(read.working_folder, folder_);
  EXPECT_EQ(read.description, "第一个");
  EXPECT_EQ(read.show, SW_SHOWNORMAL);

  // Writing to the same path again must replace every field; the empty description reads back
  // empty, so the old one is not kept.
  ASSERT_TRUE(shell.create_shortcut({link, target, "C:\\", ""}));
  read = read_link(link);
  EXPECT_EQ(read.working_folder, "C:\\");
  EXPECT_EQ(read.description, "");

  // A missing parent folder is not created; the call reports failure.
  EXPECT_FALSE(shell.create_shortcut({folder_ + "\\missing\\x.lnk", target, folder_, ""}));
}

TEST_F(Win32ServicesTest, StartedBatchFileRunsInItsWorkingFolder) {
  const std::string script = path("make.bat");
  const std::string made = path("made.txt");
  // The script writes made.txt by relative name, so finding it in folder_ proves the process ran
  // in that working folder.
  write(script, "echo done> made.txt\r\n");
  Win32Shell shell;

  ASSERT_TRUE(shell.start_process(script, folder_, 1000));
  // The process runs on its own, so this polls up to 200 × 50 ms, ten seconds in all.
  for (int i = 0; i < 200 && !exists(made); ++i) Sleep(50);
  EXPECT_TRUE(exists(made));

  EXPECT_FALSE(shell.start_process(folder_ + "\\nothing-here.exe", folder_, 1000));
}

// Sends message from another thread, as a later start would, while this (the holder's window
// thread) handles its messages; what the sender hears.
bool send_while_handling_messages(Win32InstanceLock& later, const std::string& name, std::string_view message,
                                  const std::function<void()>& meanwhile = {}) {
  // -1 means the send has not returned yet; 1 and 0 carry its result.
  std::atomic<int> heard{-1};
  std::thread sender([&] { heard = later.send(name, message) ? 1 : 0; });
  // Runs on this thread after the sender has started, so the send is already under way while this
  // sets things up.
  if (meanwhile) meanwhile();
  // Dispatching keeps going until the send returns, so window messages that reach this thread in
  // the meantime are handled.
  while (heard < 0) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  sender.join();
  return heard == 1;
}

TEST(Win32InstanceLock, AMessageSentWhileTheHolderIsStartingReachesItOnceItReceives) {
  const std::string name = "QuilletTestLock" + std::to_string(GetCurrentProcessId());
  Win32InstanceLock holder;
  Win32InstanceLock later;
  ASSERT_TRUE(holder.acquire(name));
  EXPECT_FALSE(later.acquire(name));
  // The explicit length of 16 keeps both embedded zero characters, which a plain C string literal
  // would cut off at the first one.
  const std::string message("D:\\a.txt\0\xC4\xE3.doc\0", 16);
  std::vector<std::string> taken;
  EXPECT_TRUE(send_while_handling_messages(later, name, message, [&] {
    // The send has begun before any receiver exists; the expectation is that it is still
    // delivered, exactly once, after receive() is called.
    Sleep(400);  // the holder has no receiver yet
    holder.receive(name, [&](std::string_view m) {
      taken.emplace_back(m);
      return true;
    });
  }));
  EXPECT_EQ(taken, std::vector<std::string>{message});

  // The receiver's false return is carried back to the sender, whose send then reports failure.
  holder.receive(name, [](std::string_view) { return false; });
  EXPECT_FALSE(send_while_handling_messages(later, name, message)) << "the holder did not take it";
}

TEST(Win32Folders, TheProgramsFileNameIsTheRunningExecutables) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring full = path;
  Win32Folders folders;
  EXPECT_EQ(folders.program_file_name(), from_wide(full.substr(full.find_last_of(L'\\') + 1)));
  // Joining with a backslash means program_folder() must have no trailing separator.
  EXPECT_EQ(folders.program_folder() + "\\" + folders.program_file_name(), from_wide(full));
}

TEST(Win32Folders, DesktopFolderExists) {
  const std::string desktop = Win32Folders().desktop_folder();
  ASSERT_FALSE(desktop.empty());
  EXPECT_NE(desktop.back(), '\\');
  const DWORD attributes = GetFileAttributesW(to_wide(desktop).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << desktop;
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Win32FileDialogFilter, ReachesTheSystemWithItsZeroCharacters) {
  // Each '|' becomes a zero character and the list ends in two; the s suffix keeps those zeros
  // inside the compared wstring.
  EXPECT_EQ(to_wide(ui::system_filter("文本文件|*.txt|所有文件(*.*)|*.*")), L"文本文件\0*.txt\0所有文件(*.*)\0*.*\0\0"s);
}

TEST(Win32Clipboard, GbkTextRoundTrips) {
  Win32Clipboard clipboard;
  const std::string text = "识别码：0F8B-加密 ABC";
  ASSERT_TRUE(clipboard.set_text(text));
  EXPECT_EQ(clipboard.text(), text);
  // Other programs see it as UTF-16.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // OpenClipboard(nullptr) reads the system clipboard directly, bypassing the wrapper.
  const auto* wide = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(wide), L"识别码：0F8B-加密 ABC");
  GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
  CloseClipboard();

  // An empty text is stored and read back as empty.
  ASSERT_TRUE(clipboard.set_text(""));
  EXPECT_EQ(clipboard.text(), "");
}

TEST(Win32Secrets, RoundTripsAndRefusesDamagedData) {
  DpapiSecrets secrets;
  // The s suffix keeps the embedded zero and the byte after it, so protect() must handle the full
  // length.
  const std::string plain = "我的密码\0x"s;
  const auto sealed = secrets.protect(plain);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->find(plain), std::string::npos);
  EXPECT_EQ(secrets.unprotect(*sealed), plain);

  // The sealed data ends in its signature. (Wine does not notice damage to the header fields.)
  std::string damaged = *sealed;
  // Flipping the lowest bit of the last byte changes the signature.
  damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
  EXPECT_EQ(secrets.unprotect(damaged), std::nullopt);
  EXPECT_EQ(secrets.unprotect("not sealed"), std::nullopt);
}

TEST(Win32Clock, AgreesWithTheCLibrary) {
  const LocalTime t = Win32Clock().now();
  const std::time_t seconds = std::time(nullptr);
  const std::tm* c = std::localtime(&seconds);
  ASSERT_NE(c, nullptr);
  // tm_year counts from 1900 and tm_mon from 0; the time of day is only range-checked, since
  // seconds may pass between the two readings.
  EXPECT_EQ(t.year, c->tm_year + 1900);
  EXPECT_EQ(t.month, c->tm_mon + 1);
  EXPECT_EQ(t.day, c->tm_mday);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59);
}

// The version is the one the system tells programs without a manifest; GetVersion, the older
// call, tells the same numbers packed into one word.
TEST(Win32MachineFacts, TheWindowsVersionIsTheOneTheSystemTellsThisProgram) {
  const DWORD packed = GetVersion();
  // GetVersion packs the major version in the low byte of the low word, the minor in its high byte
  // and the build in the high word.
  const WindowsVersion expected{LOBYTE(LOWORD(packed)), HIBYTE(LOWORD(packed)), HIWORD(packed)};
  ASSERT_GE(expected.major, 5u) << "the system answers";
  const WindowsVersion v = Win32MachineFacts().windows_version();
  EXPECT_EQ(v, expected) << v.major << "." << v.minor << "." << v.build;
}

}  // namespace
}  // namespace quillet::platform::win32
