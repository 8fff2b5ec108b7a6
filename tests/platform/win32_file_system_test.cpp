/*
 * Exercises Win32FileSystem under Windows or Wine, with GBK and long Chinese paths, replacing
 * outputs, delete sharing, attributes and temporary outputs that vanish with their handle. It also
 * covers replaced files going to the Recycle Bin, committing several outputs together, sweeping
 * leftovers of ended processes, and a volume the bin cannot take from. Win32FilesTest gives each
 * test a folder named after the process id, and names made through path() are removed at teardown.
 * Tests that touch the bin find it through XDG_DATA_HOME and remove what they put there
 * themselves.
 */
#include "platform/output_file.h"
#include "platform/process.h"
#include "uneven_output.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_file_system.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace quillet::platform::win32 {
namespace {

class Win32FilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns its path with a trailing backslash, so the folder name is appended
    // directly.
    folder_ = from_wide(temp) + "quillet-files-" + std::to_string(GetCurrentProcessId());
    // The result is ignored; the is_directory check catches a failure and also accepts a folder
    // left behind by an earlier run with the same id.
    CreateDirectoryW(to_wide(folder_).c_str(), nullptr);
    ASSERT_TRUE(files_.is_directory(folder_)) << folder_;
  }
  void TearDown() override {
    // Results are ignored because some names are removed by the tests themselves or never created,
    // such as missing.txt. RemoveDirectoryW then succeeds only if nothing else is left.
    for (const auto& name : created_) (void)files_.remove(name);
    RemoveDirectoryW(to_wide(folder_).c_str());
  }
  std::string path(const std::string& name) {
    // The path is recorded before it is returned, so teardown removes it even when an assertion
    // stops the test partway.
    created_.push_back(files_.join(folder_, name));
    return created_.back();
  }
  Win32FileSystem files_;
  std::string folder_;
  std::vector<std::string> created_;
};

TEST_F(Win32FilesTest, GbkNamesAndReplacingOutputs) {
  // "\x95\x5C" ends in a backslash byte: the folder of the path must not be cut there.
  const std::string name = path("\xBC\xD3\xC3\xDC\x95\x5C.txt");
  EXPECT_EQ(files_.folder_of(name), folder_);
  ASSERT_TRUE(write_whole_file(files_, name, "old"));
  EXPECT_TRUE(files_.exists(name));
  ASSERT_TRUE(write_whole_file(files_, name, "new content"));
  EXPECT_EQ(read_whole_file(files_, name), "new content");
  // The size equals the 11 bytes of "new content", so nothing of the old file remains.
  EXPECT_EQ(files_.file_size(name), 11);
}

TEST_F(Win32FilesTest, LongChineseNamesGetWholeCharactersInTheirTemporaryName) {
  // A leading ASCII byte shifts every three-byte UTF-8 character by one byte. Running both
  // spellings means a temporary name shortened by byte count would cut a character in at least one
  // of them.
  for (const std::string lead : {"", "a"}) {
    const std::string name = path(lead + "一二三四五六七八九十一二三四五六.txt");
    ASSERT_TRUE(write_whole_file(files_, name, "data")) << lead;
    EXPECT_EQ(read_whole_file(files_, name), "data");
  }
}

TEST_F(Win32FilesTest, AHeldFileCannotBeDeletedAndHiddenFilesCan) {
  const std::string name = path("held.tmp");
  ASSERT_TRUE(write_whole_file(files_, name, "temp file"));
  {
    auto held = files_.open(name, OpenMode::read_write);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(files_.remove(name)) << "open without delete sharing";
  }
  // The hidden attribute does not stop removal once the handle above has closed.
  EXPECT_TRUE(files_.set_hidden(name, true));
  EXPECT_TRUE(files_.remove(name));
  EXPECT_FALSE(files_.exists(name));
}

TEST_F(Win32FilesTest, TheReadOnlyAttributeIsSeen) {
  const std::string name = path("kept.txt");
  ASSERT_TRUE(write_whole_file(files_, name, "kept"));
  EXPECT_FALSE(files_.is_read_only(name));
  // The file's attributes are set to READONLY alone.
  ASSERT_TRUE(SetFileAttributesW(to_wide(name).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(files_.is_read_only(name));
  // A missing file reports false rather than failing.
  EXPECT_FALSE(files_.is_read_only(path("missing.txt")));
}

// Views the text's bytes without copying them, so the text must outlive the span; the literals
// passed here do.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A Linux folder as Wine shows it (drive Z: is the root).
std::string wine_path(std::string unix_path) {
  // Wine maps drive Z: to the Linux root, so /tmp/x becomes Z:\tmp\x.
  for (char& c : unix_path) c = c == '/' ? '\\' : c;
  return "Z:" + unix_path;
}

// Under Wine the Recycle Bin is the freedesktop trash in $XDG_DATA_HOME/Trash.
std::optional<std::string> recycle_bin() {
  wchar_t data_home[MAX_PATH] = {};
  // A return of 0 means the variable is unset or empty, and then no bin folder is known.
  if (GetEnvironmentVariableW(L"XDG_DATA_HOME", data_home, MAX_PATH) == 0) return std::nullopt;
  return wine_path(from_wide(data_home)) + "\\Trash";
}

TEST_F(Win32FilesTest, AnOutputIsDeletedWithItsHandleUntilItTakesItsPlace) {
  const std::string temporary = path("~out.part");
  const std::string target = path("out.txt");
  {
    // While its handle is open nobody else can open the temporary, and it is deleted when the
    // handle goes unless keep() is called.
    auto file = files_.create_temporary(temporary);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->write(bytes("abandoned")));
    EXPECT_EQ(files_.open(temporary, OpenMode::read), nullptr) << "nobody may open it";
  }
  EXPECT_FALSE(files_.exists(temporary));
  auto file = files_.create_temporary(temporary);
  ASSERT_NE(file, nullptr);
  // The target already exists with "older", so keep() must replace an existing file.
  ASSERT_TRUE(write_whole_file(files_, target, "older"));
  ASSERT_TRUE(file->write(bytes("kept")));
  ASSERT_TRUE(file->keep(target));
  file.reset();
  EXPECT_FALSE(files_.exists(temporary));
  EXPECT_EQ(read_whole_file(files_, target), "kept");
}

TEST_F(Win32FilesTest, AnOutputWrittenBehindInUnevenPiecesArrivesWhole) {
  const std::string target = path("behind.bin");
  std::string written;
  // The helper appends to written exactly what it writes, so this comparison checks both the order
  // and the completeness of the pieces.
  write_uneven_output(files_, target, written);
  EXPECT_EQ(read_whole_file(files_, target), written);
}

TEST_F(Win32FilesTest, AReplacedFileGoesToTheRecycleBin) {
  const auto bin = recycle_bin();
  ASSERT_TRUE(bin) << "XDG_DATA_HOME names the Recycle Bin's folder under Wine";
  // The process id keeps this name apart from other runs' entries in the shared bin.
  const std::string name = "replaced-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const std::string target = path(name);
  ASSERT_TRUE(write_whole_file(files_, target, "the user's"));
  ASSERT_TRUE(write_whole_file(files_, target, "new"));
  EXPECT_EQ(read_whole_file(files_, target), "new");
  // The freedesktop trash layout puts the old content under files/ and its record under info/ as
  // name.trashinfo.
  EXPECT_EQ(read_whole_file(files_, *bin + "\\files\\" + name), "the user's");
  EXPECT_TRUE(files_.exists(*bin + "\\info\\" + name + ".trashinfo"));
  EXPECT_EQ(files_.entry_names(folder_), std::vector<std::string>{name}) << "no second name is left";
  (void)files_.remove(*bin + "\\files\\" + name);
  (void)files_.remove(*bin + "\\info\\" + name + ".trashinfo");
}

// Outputs that replace several files together: a target that cannot be replaced, found only when
// the others are ready, leaves every old file in its folder and nothing in the bin.
TEST_F(Win32FilesTest, OutputsReplacingTogetherBinNothingWhenOneTargetIsHeld) {
  const auto bin = recycle_bin();
  ASSERT_TRUE(bin);
  const std::string tag = std::string("-").append(std::to_string(GetCurrentProcessId())).append(".txt");
  const std::vector<std::string> names = {"one" + tag, "two" + tag, "three" + tag};
  // Each call makes fresh outputs holding "new" and closes them, then commits all of them at once.
  // The result is nullopt on success, or the index of the output that failed.
  const auto commit_all = [&] {
    std::vector<std::unique_ptr<OutputFile>> outputs;
    std::vector<OutputFile*> all;
    for (const auto& name : names) {
      outputs.push_back(std::make_unique<OutputFile>(files_, files_.join(folder_, name)));
      EXPECT_TRUE(outputs.back()->file().write(bytes("new")));
      EXPECT_TRUE(outputs.back()->close());
      all.push_back(outputs.back().get());
    }
    return commit_together(all);
  };
  for (const auto& name : names) ASSERT_TRUE(write_whole_file(files_, path(name), "old " + name, Existing::replace));
  {
    // Held open by another program that lets nobody delete or rename it.
    const HANDLE held = CreateFileW(to_wide(files_.join(folder_, names[2])).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // 2 is the index of names[2], the held target, which fails only after the first two are ready.
    EXPECT_EQ(commit_all(), 2u);
    CloseHandle(held);
  }
  for (const auto& name : names) {
    EXPECT_EQ(read_whole_file(files_, files_.join(folder_, name)), "old " + name);
    EXPECT_FALSE(files_.exists(*bin + "\\files\\" + name)) << name << " is in the bin";
  }
  auto listed = files_.entry_names(folder_);
  std::sort(listed.begin(), listed.end());
  auto expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected) << "no second name is left";

  // With the handle closed, the same commit succeeds and each old file goes to the bin.
  EXPECT_EQ(commit_all(), std::nullopt);
  for (const auto& name : names) {
    EXPECT_EQ(read_whole_file(files_, files_.join(folder_, name)), "new");
    EXPECT_EQ(read_whole_file(files_, *bin + "\\files\\" + name), "old " + name);
    (void)files_.remove(*bin + "\\files\\" + name);
    (void)files_.remove(*bin + "\\info\\" + name + ".trashinfo");
  }
  listed = files_.entry_names(folder_);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
}

// The id of a process that has ended.
DWORD ended_process() {
  // CreateProcessW may write into its command line, so the command is a writable array rather than
  // a literal.
  wchar_t command[] = L"cmd.exe /c exit";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    // 0 signals failure, and the test asserts against it.
    return 0;
  }
  // Waiting for the process makes the returned id that of a process that has ended.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return process.dwProcessId;
}

TEST_F(Win32FilesTest, WhatEndedProcessesLeftIsRemovedWhenAnOutputIsMadeBesideIt) {
  const DWORD ended_id = ended_process();
  ASSERT_NE(ended_id, 0u);
  const std::string ended = std::to_string(ended_id);
  const std::string running = std::to_string(GetCurrentProcessId());
  // A folder no output of this process has been made in yet.
  const std::string folder = path("sweep");
  ASSERT_TRUE(files_.create_folder(folder));
  const auto in = [&](const std::string& name) { return files_.join(folder, name); };
  // A leftover folder in the "~name.<id>-<n>.part" form; its content is swept with it.
  const std::string unpacking = in("~unpacking." + ended + "-1.part");
  ASSERT_TRUE(files_.create_folder(unpacking));
  // Made as another process would, not through an output, which would sweep the folder first.
  const auto make = [&](const std::string& file) {
    const auto made = files_.open(file, OpenMode::create);
    return made && made->write(bytes("left"));
  };
  ASSERT_TRUE(make(in("~a.txt." + ended + "-0.part")));
  ASSERT_TRUE(make(files_.join(unpacking, "~b.txt." + ended + "-2.part")));
  // What the ended process recorded as its own; a file named like it but not recorded is a user's.
  std::string record;
  for (const std::string& name : {"~unpacking." + ended + "-1.part", "~a.txt." + ended + "-0.part",
                                 "~b.txt." + ended + "-2.part", "~held." + ended + "-3.part"}) {
    // The record lists names each terminated by a null character, including ~held, which the sweep
    // must still skip while it is held open.
    record.append(name).push_back('\0');
  }
  const std::string record_path = own_files_record(ended_id);
  ASSERT_TRUE(write_whole_file(files_, record_path, record, Existing::replace));
  // Each of these must survive the sweep. They are the running process's own file, a name without
  // the "<id>-<n>" form, a held file, a name without the leading ~, and a name of the ended id
  // missing from its record.
  const std::vector<std::string> kept = {"~a.txt." + running + "-0.part", "~a.txt.12345678.part",
                                         "~held." + ended + "-3.part", "a.txt." + ended + "-0.part",
                                         "~users." + ended + "-4.part"};
  for (const auto& name : kept) ASSERT_TRUE(make(in(name)));
  {
    // The held handle stays open while new.txt is written; that write makes the sweep run.
    const auto held = files_.open(in("~held." + ended + "-3.part"), OpenMode::read);
    ASSERT_TRUE(write_whole_file(files_, in("new.txt"), "new"));
  }
  auto names = files_.entry_names(folder);
  std::sort(names.begin(), names.end());
  auto expected = kept;
  expected.push_back("new.txt");
  std::sort(expected.begin(), expected.end());
  // Only the kept names and new.txt remain, so the recorded file and the unpacking folder with its
  // content were removed.
  EXPECT_EQ(names, expected);
  for (const auto& name : names) (void)files_.remove(in(name));
  (void)files_.remove(record_path);
  RemoveDirectoryW(to_wide(unpacking).c_str());
  RemoveDirectoryW(to_wide(folder).c_str());
}

// A folder on another volume than the bin, which the bin cannot take files from.
class OtherVolume : public ::testing::Test {
protected:
  void SetUp() override {
    // /dev/shm is reached through Wine's Z: drive as a folder on a volume other than the bin's.
    folder_ = wine_path("/dev/shm/quillet-files-" + std::to_string(GetCurrentProcessId()));
    ASSERT_TRUE(files_.create_folder(folder_));
  }
  void TearDown() override {
    // Only the folder's entries are removed, then the folder itself.
    for (const auto& name : files_.entry_names(folder_)) (void)files_.remove(files_.join(folder_, name));
    RemoveDirectoryW(to_wide(folder_).c_str());
  }
  Win32FileSystem files_;
  std::string folder_;
};

TEST_F(OtherVolume, AFileTheRecycleBinDoesNotTakeStaysAndIsNotReplaced) {
  const std::string target = files_.join(folder_, "kept.txt");
  ASSERT_TRUE(write_whole_file(files_, target, "the user's", Existing::replace));
  // The bin refuses to retire a file from this volume.
  EXPECT_FALSE(files_.retire(target, files_.join(folder_, "~spare")));
  OutputFile output(files_, target);
  ASSERT_TRUE(output.file().write(bytes("new")));
  // The commit fails with the user's file kept in place, and no temporary name is left beside it.
  EXPECT_FALSE(output.commit());
  EXPECT_TRUE(output.target_kept());
  EXPECT_EQ(read_whole_file(files_, target), "the user's");
  EXPECT_EQ(files_.entry_names(folder_), std::vector<std::string>{"kept.txt"});
}

TEST_F(Win32FilesTest, SameFileSeesThroughSpellings) {
  const std::string name = path("same.bin");
  ASSERT_TRUE(write_whole_file(files_, name, "x"));
  std::string other = name;
  // The same file spelled with forward slashes is still recognised as the same file.
  for (auto& c : other) c = static_cast<char>(c == '\\' ? '/' : c);
  EXPECT_TRUE(files_.same_file(name, other));
  EXPECT_FALSE(files_.same_file(name, path("missing.bin")));
}

TEST_F(Win32FilesTest, EmptyFoldersAreRemovedAndTheFreeSpaceIsKnown) {
  const std::string sub = files_.join(folder_, "sub");
  const std::string inside = path("sub\\x");
  ASSERT_TRUE(files_.create_folder(sub));
  ASSERT_TRUE(write_whole_file(files_, inside, "x"));
  // remove_folder refuses a folder that holds a file, and refuses a path that names a file.
  EXPECT_FALSE(files_.remove_folder(sub)) << "it holds a file";
  EXPECT_FALSE(files_.remove_folder(inside)) << "a file is no folder";
  ASSERT_TRUE(files_.remove(inside));
  EXPECT_TRUE(files_.remove_folder(sub));
  EXPECT_FALSE(files_.exists(sub));

  const auto free = files_.free_space(folder_);
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0u);
  // A missing folder gives no free space value rather than 0.
  EXPECT_FALSE(files_.free_space(files_.join(folder_, "missing")));
}

}  // namespace
}  // namespace quillet::platform::win32
