// What becomes of the user's files when a job that replaces them meets trouble, on every path that
// writes one under Windows: quillet.exe encrypt, decrypt of a .nez (several files placed together)
// and split, all with --force, and the file page of ravel.exe. Each row meets each fault: a
// Recycle Bin that refuses the old files (its folder is a plain file), a folder on another volume
// than the bin, a read-only target, a target another process holds open without delete sharing, a
// full volume, and the process killed while it writes, as the record of a placement of several
// files appears, while those files change places, and once the first old file is in the bin.
// Whatever happens, every file the user had is as it was in its folder (or, after a run that
// replaced it, in the bin with the new file in place), a failed run says so and leaves nothing in
// the bin, and nothing the program made is left (after the next job in that folder, when the run
// was killed). The matrix is printed at the end.
#include "driver.h"
#include "file_size_limit.h"
#include "ravel_program.h"
#include "support/zip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using e2e::ravel::main_caption;
using e2e::ravel::run_quillet;
using e2e::ravel::settings_key;

constexpr std::string_view page_finished = "所有操作已经完成，请查看状态一栏的提示。";
constexpr std::string_view page_decrypted = "解密成功";

enum class Row { encrypt, unpack, split, page };
enum class Fault {
  bin_refuses,
  other_volume,
  read_only,
  held_open,
  full_volume,
  killed_writing,
  killed_recording,
  killed_placing,
  killed_binning
};

constexpr std::array rows{Row::encrypt, Row::unpack, Row::split, Row::page};
constexpr std::array faults{Fault::bin_refuses,      Fault::other_volume,   Fault::read_only,
                            Fault::held_open,        Fault::full_volume,    Fault::killed_writing,
                            Fault::killed_recording, Fault::killed_placing, Fault::killed_binning};

std::string_view label(Row row) {
  switch (row) {
    case Row::encrypt: return "quillet encrypt -f (X.nef exists)";
    case Row::unpack: return "quillet decrypt -f (.nez of 3 files)";
    case Row::split: return "quillet split -f (pieces exist)";
    case Row::page: return "ravel file page (.nef over X)";
  }
  return {};
}

std::string_view label(Fault fault) {
  switch (fault) {
    case Fault::bin_refuses: return "bin refuses";
    case Fault::other_volume: return "other volume";
    case Fault::read_only: return "read-only";
    case Fault::held_open: return "held open";
    case Fault::full_volume: return "full volume";
    case Fault::killed_writing: return "killed writing";
    case Fault::killed_recording: return "killed record";
    case Fault::killed_placing: return "killed placing";
    case Fault::killed_binning: return "killed binning";
  }
  return {};
}

// Short names for the files of a case, so that what reaches the shared Recycle Bin is told apart.
std::string_view tag(Row row) {
  constexpr std::array tags{"enc", "nez", "split", "page"};
  return tags[static_cast<std::size_t>(row)];
}
std::string_view tag(Fault fault) {
  constexpr std::array tags{"bin", "shm", "ro", "held", "full", "killw", "killr", "killp", "killb"};
  return tags[static_cast<std::size_t>(fault)];
}

// Whether the fault makes a run fail wherever it runs. A file held open without delete sharing
// cannot be moved on Windows, but Wine's Recycle Bin might take it all the same; a file on another
// volume is binned as a copy by Wine's; a killed run may have ended first.
bool must_fail(Fault fault) {
  return fault == Fault::bin_refuses || fault == Fault::read_only || fault == Fault::full_volume;
}

// Whether the fault needs a placement of several files (a record of it on the disk).
bool needs_several(Fault fault) {
  return fault == Fault::killed_recording || fault == Fault::killed_placing || fault == Fault::killed_binning;
}

// --- files -----------------------------------------------------------------------------------

using Files = std::map<std::string, std::string>;  // name -> bytes

std::string noise(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    state = state * 1664525u + 1013904223u;
    std::memcpy(&bytes[i], &state, 4);
  }
  return bytes;
}

// Every entry of a folder (files and folders) with its size, by name.
std::map<std::string, std::uint64_t> entries_of(const std::string& folder) {
  std::map<std::string, std::uint64_t> entries;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(e2e::to_wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string name = e2e::to_gbk(found.cFileName);
    if (name == "." || name == "..") continue;
    entries[name] = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : entries_of(folder)) names.insert(entry.first);
  return names;
}

bool any_entry(const std::string& pattern) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(e2e::to_wide(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

void set_read_only(const std::string& path, bool read_only) {
  const std::wstring wide = e2e::to_wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesW(wide.c_str(), read_only ? attributes | FILE_ATTRIBUTE_READONLY
                                             : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

// Removes everything below a folder, and the folder.
void remove_tree(const std::string& folder) {
  for (const auto& name : names_in(folder)) {
    const std::string path = folder + "\\" + name;
    const DWORD attributes = GetFileAttributesW(e2e::to_wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      remove_tree(path);
    } else {
      set_read_only(path, false);
      e2e::delete_file(path);
    }
  }
  RemoveDirectoryW(e2e::to_wide(folder).c_str());
}

// A Linux folder as Wine shows it (drive Z: is the root).
std::string wine_path(std::string unix_path) {
  std::replace(unix_path.begin(), unix_path.end(), '/', '\\');
  return "Z:" + unix_path;
}

// A folder of the test's own, removed with what it holds.
class Folder {
public:
  explicit Folder(std::string path) : path_(std::move(path)) { CreateDirectoryW(e2e::to_wide(path_).c_str(), nullptr); }
  ~Folder() { remove_tree(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

private:
  std::string path_;
};

// The names of files with their sizes, for a message.
std::string listed(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) {
    text += (text.empty() ? "" : ", ") + name + " (" + std::to_string(bytes.size()) + " bytes)";
  }
  return text;
}

// GBK text as UTF-8, for the test's output.
std::string utf8(std::string_view gbk) {
  const std::wstring wide = e2e::to_wide(gbk);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

// --- the Recycle Bin: $XDG_DATA_HOME/Trash under Wine ------------------------------------------

// A bin of the run's own, in a data folder below the session's, so that what other tests bin
// meanwhile is never taken for this run's; the programs the run starts inherit it.
class RecycleBin {
public:
  RecycleBin() {
    wchar_t data_home[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", data_home, MAX_PATH) == 0) return;
    session_home_ = data_home;
    data_home_ = e2e::to_gbk(data_home) + "/fault-matrix-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(e2e::to_wide(wine_path(data_home_)).c_str(), nullptr);
    SetEnvironmentVariableW(L"XDG_DATA_HOME", e2e::to_wide(data_home_).c_str());
    root_ = wine_path(data_home_) + "\\Trash";
  }
  ~RecycleBin() {
    if (!session_home_.empty()) SetEnvironmentVariableW(L"XDG_DATA_HOME", session_home_.c_str());
  }
  RecycleBin(const RecycleBin&) = delete;
  RecycleBin& operator=(const RecycleBin&) = delete;
  bool known() const { return !root_.empty(); }
  const std::string& data_home() const { return data_home_; }  // its Linux path
  std::set<std::string> names() const { return names_in(root_ + "\\files"); }
  // What came into the bin since `before`, with the contents; those entries are taken out again.
  Files take_new(const std::set<std::string>& before) const {
    Files taken;
    for (const auto& name : names()) {
      if (before.contains(name)) continue;
      taken[name] = e2e::read_file(root_ + "\\files\\" + name).value_or("<unreadable>");
      e2e::delete_file(root_ + "\\files\\" + name);
      e2e::delete_file(root_ + "\\info\\" + name + ".trashinfo");
    }
    return taken;
  }

private:
  std::wstring session_home_;
  std::string data_home_;
  std::string root_;
};

// --- a full volume ---------------------------------------------------------------------------

// Linux x86-64 system calls, for a small tmpfs mounted from inside Wine.
std::int64_t linux_call(std::int64_t number, std::int64_t a, std::int64_t b, std::int64_t c = 0, std::int64_t d = 0,
                        std::int64_t e = 0) {
  std::int64_t result;
  register std::int64_t r10 asm("r10") = d;
  register std::int64_t r8 asm("r8") = e;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
               : "rcx", "r11", "memory");
  return result;
}
std::int64_t address(const void* p) { return reinterpret_cast<std::int64_t>(p); }

// A volume of 2 MiB of its own (a tmpfs, when this process may mount one), or else a limit on the
// size of each file the runs write (file_size_limit.h), which fails a write as a full disk does.
class FullVolume {
public:
  static constexpr std::uint64_t size = 2u << 20;

  FullVolume() : unix_path_("/tmp/quillet-full-" + std::to_string(GetCurrentProcessId())) {
    CreateDirectoryW(e2e::to_wide(path()).c_str(), nullptr);
    constexpr std::int64_t sys_mount = 165;
    const std::string options = "size=" + std::to_string(size);
    mounted_ = linux_call(sys_mount, address("tmpfs"), address(unix_path_.c_str()), address("tmpfs"), 0,
                          address(options.c_str())) == 0;
  }
  ~FullVolume() {
    remove_tree(path());  // the folder of the files, then the mount point
    constexpr std::int64_t sys_umount2 = 166;
    constexpr std::int64_t detach = 2;
    if (mounted_) (void)linux_call(sys_umount2, address(unix_path_.c_str()), detach);
    RemoveDirectoryW(e2e::to_wide(path()).c_str());
  }
  FullVolume(const FullVolume&) = delete;
  FullVolume& operator=(const FullVolume&) = delete;

  bool mounted() const { return mounted_; }
  std::string path() const { return wine_path(unix_path_); }
  std::string describe() const {
    return mounted_ ? "a tmpfs of 2 MiB, filled up to the room each case leaves"
                    : "no mount allowed here: a limit on the size of each file written";
  }

  // Fills the volume so that `room` bytes are left free.
  bool leave_room(std::uint64_t room) const {
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExW(e2e::to_wide(path()).c_str(), &free, nullptr, nullptr)) return false;
    if (free.QuadPart <= room) return true;
    return e2e::write_file(path() + "\\filler", std::string(free.QuadPart - room, 'f'));
  }
  void empty_filler() const { e2e::delete_file(path() + "\\filler"); }

private:
  std::string unix_path_;
  bool mounted_ = false;
};

// --- a run -----------------------------------------------------------------------------------

// quillet.exe started in the background with the password in PW; what it writes to standard error
// is kept.
class QuilletRun {
public:
  QuilletRun(const std::string& arguments, const std::string& error_file) {
    SetEnvironmentVariableW(L"PW", L"pw");
    SECURITY_ATTRIBUTES inherit{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
    error_ = CreateFileW(e2e::to_wide(error_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring command = L"\"" + e2e::to_wide(e2e::windows_path(QUILLET_EXE)) + L"\" " + e2e::to_wide(arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = error_;
    startup.hStdError = error_;
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process)) {
      process_ = process.hProcess;
      CloseHandle(process.hThread);
    }
  }
  ~QuilletRun() {
    if (process_) {
      TerminateProcess(process_, 9);
      WaitForSingleObject(process_, 10'000);
      CloseHandle(process_);
    }
    if (error_ != INVALID_HANDLE_VALUE) CloseHandle(error_);
  }
  QuilletRun(const QuilletRun&) = delete;
  QuilletRun& operator=(const QuilletRun&) = delete;

  bool started() const { return process_ != nullptr; }
  bool running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  // The exit code; 998 when it did not end within two minutes.
  DWORD wait() const {
    DWORD code = 998;
    if (process_ && WaitForSingleObject(process_, 120'000) == WAIT_OBJECT_0) GetExitCodeProcess(process_, &code);
    return code;
  }
  // Ends it; true when it was still running.
  bool kill() const {
    const bool was_running = running() && TerminateProcess(process_, 9);
    WaitForSingleObject(process_, 10'000);
    return was_running;
  }

private:
  HANDLE process_ = nullptr;
  HANDLE error_ = INVALID_HANDLE_VALUE;
};

// What a run said of itself.
struct Outcome {
  bool started = false;
  bool succeeded = false;  // exit code 0, or the row's status says it decrypted
  bool cut_short = false;  // killed before it ended
  std::string said;        // the exit code and message, or the row's status and boxes
};

// When to kill a run: never; once an unfinished output of its holds data; as soon as the record of
// a placement of several files appears, before it is written; once an old file has stepped aside
// for its new one; or once the first old file has gone to the Recycle Bin, before the others.
enum class KillWhen { never, writing, recording, placing, binning };

KillWhen kill_when(Fault fault) {
  if (fault == Fault::killed_writing) return KillWhen::writing;
  if (fault == Fault::killed_recording) return KillWhen::recording;
  if (fault == Fault::killed_placing) return KillWhen::placing;
  if (fault == Fault::killed_binning) return KillWhen::binning;
  return KillWhen::never;
}

// What a kill watches: the folder of the run and the Recycle Bin.
struct Watch {
  KillWhen when = KillWhen::never;
  std::string folder;
  const RecycleBin* bin = nullptr;
  std::set<std::string> binned_before;
};

bool is_record(const std::string& name) { return name.starts_with("~") && name.ends_with(".journal"); }
bool is_aside(const std::string& name) { return name.starts_with("~") && name.ends_with(".old"); }

bool binned_some(const Watch& watch) {
  const auto names = watch.bin->names();
  return std::any_of(names.begin(), names.end(), [&](const auto& name) { return !watch.binned_before.contains(name); });
}

bool time_to_kill(const Watch& watch) {
  switch (watch.when) {
    case KillWhen::never: return false;
    case KillWhen::recording: return any_entry(watch.folder + "\\~*.journal");
    case KillWhen::placing: return any_entry(watch.folder + "\\~*.old");
    case KillWhen::binning: return binned_some(watch);
    case KillWhen::writing: break;
  }
  for (const auto& [name, size] : entries_of(watch.folder)) {
    if (name.starts_with("~") && size > 0) return true;
  }
  return false;
}

// Whether a kill landed where it was aimed, after what it left in the folder: a record not yet
// written, a placement under way, or one that binned some old files and not yet all.
bool kill_landed(const Watch& watch, const std::map<std::string, std::uint64_t>& left) {
  const auto record = std::find_if(left.begin(), left.end(), [](const auto& entry) { return is_record(entry.first); });
  const bool aside = std::any_of(left.begin(), left.end(), [](const auto& entry) { return is_aside(entry.first); });
  switch (watch.when) {
    case KillWhen::recording: return record != left.end() && record->second == 0;
    case KillWhen::placing: return record != left.end() && aside;
    case KillWhen::binning: return record != left.end() && binned_some(watch);
    case KillWhen::never:
    case KillWhen::writing: break;
  }
  return true;
}

// Polls until it is time to kill or `running` says the run ended. A placement takes moments: it
// is polled without a pause.
bool wait_to_kill(const Watch& watch, const std::function<bool()>& running) {
  const ULONGLONG deadline = GetTickCount64() + 60'000;
  while (GetTickCount64() < deadline) {
    if (time_to_kill(watch)) return true;
    if (!running()) return false;
    if (watch.when == KillWhen::writing) Sleep(5);
  }
  return false;
}

// --- the rows --------------------------------------------------------------------------------

// The files of a case: what its folder holds before the run, which of them the run replaces, and
// how to run it.
struct Scene {
  Files inputs;                      // read by the run, never changed
  std::vector<std::string> targets;  // the user's files the run replaces, in the order it places them
  std::string arguments;             // of quillet.exe; for the page row, the .nef the page decrypts
};

// Writes the inputs of the row into folder (encrypting where the row decrypts) and says what
// the run replaces.
Scene prepare(Row row, const std::string& folder, const std::string& base, std::size_t unit) {
  Scene scene;
  const auto in = [&](const std::string& name) { return folder + "\\" + name; };
  switch (row) {
    case Row::encrypt: {
      const std::string data = noise(3 * unit, 1);
      e2e::write_file(in(base), data);
      scene.inputs[base] = data;
      scene.targets = {base + ".nef"};
      scene.arguments = "encrypt -f --pass env:PW \"" + in(base) + "\"";
      break;
    }
    case Row::unpack: {
      std::vector<quillet::test_support::ZipEntry> entries;
      for (int n = 1; n <= 3; ++n) {
        const std::string name = base + "-" + std::to_string(n) + ".dat";
        entries.push_back({.name = name, .data = noise(unit, 10 + n)});
        scene.targets.push_back(name);
      }
      e2e::write_file(in(base), quillet::test_support::zip_archive(entries));
      run_quillet("encrypt --pass env:PW \"" + in(base) + "\"");
      MoveFileW(e2e::to_wide(in(base + ".nef")).c_str(), e2e::to_wide(in(base + ".nez")).c_str());
      e2e::delete_file(in(base));
      scene.inputs[base + ".nez"] = e2e::read_file(in(base + ".nez")).value_or("");
      scene.arguments = "decrypt -f --pass env:PW \"" + in(base + ".nez") + "\"";
      break;
    }
    case Row::split: {
      const std::string source = base + ".bin";
      const std::string data = noise(3 * unit, 2);
      e2e::write_file(in(source), data);
      scene.inputs[source] = data;
      for (int n = 1; n <= 3; ++n) scene.targets.push_back(source + "." + std::to_string(n));
      scene.targets.push_back("双击合并" + source + ".bat");
      scene.arguments = "split -f --size " + std::to_string(unit / 1024) + " \"" + in(source) + "\"";
      break;
    }
    case Row::page: {
      e2e::write_file(in(base), noise(3 * unit, 3));
      run_quillet("encrypt --pass env:PW \"" + in(base) + "\"");
      e2e::delete_file(in(base));
      scene.inputs[base + ".nef"] = e2e::read_file(in(base + ".nef")).value_or("");
      scene.targets = {base};
      scene.arguments = in(base + ".nef");
      break;
    }
  }
  return scene;
}

// What the targets hold after a run without a fault: the same run in a folder of its own,
// where nothing is replaced.
Files reference(Row row, const std::string& base, std::size_t unit) {
  e2e::TempFolder side;
  const Scene scene = prepare(row, side.path(), base, unit);
  if (row == Row::page) {
    run_quillet("decrypt --pass env:PW \"" + scene.arguments + "\"");
  } else {
    run_quillet(scene.arguments);
  }
  Files made;
  for (const auto& target : scene.targets) made[target] = e2e::read_file(side / target).value_or("<not made>");
  return made;
}

// Runs quillet.exe, killing it when told.
Outcome run_tool(const std::string& arguments, const Watch& watch, const std::string& error_file,
                 std::optional<std::uint64_t> file_limit) {
  Outcome outcome;
  std::optional<e2e::FileSizeLimit> limit;
  if (file_limit) limit.emplace(*file_limit);
  QuilletRun run(arguments, error_file);
  limit.reset();
  outcome.started = run.started();
  if (!outcome.started) return outcome;
  if (watch.when != KillWhen::never && wait_to_kill(watch, [&] { return run.running(); })) {
    outcome.cut_short = run.kill();
  }
  const DWORD code = run.wait();
  outcome.succeeded = !outcome.cut_short && code == 0;
  outcome.said = outcome.cut_short ? "killed" : "exit " + std::to_string(code);
  return outcome;
}

// Decrypts the .nef on the file page of ravel.exe, killing it when told.
Outcome run_page(const std::string& nef, const Watch& watch, std::optional<std::uint64_t> file_limit) {
  Outcome outcome;
  auto app = e2e::App::start(
      {.program = RAVEL_EXE, .arguments = "\"" + nef + "\"", .file_size_limit = file_limit.value_or(0)});
  outcome.started = app.started();
  const auto main = app.window(main_caption);
  if (!main) return outcome;
  const auto queue = main.by_class("SysListView32");
  if (!e2e::wait_until([&] { return queue.list_row_count() == 1; })) return outcome;
  main.edit(0).set_text("pw");
  main.edit(1).set_text("pw");
  main.click_button("开始加解密");
  const auto running = [&] { return app.running() && !app.find_message_box(0); };
  if (watch.when != KillWhen::never && wait_to_kill(watch, running)) {
    outcome.cut_short = app.running();
    app.terminate();
    outcome.said = "killed";
    return outcome;
  }
  // Boxes about what failed come first; the last says that all is done.
  std::string boxes;
  for (int shown = 0; shown < 4; ++shown) {
    auto box = app.message_box(60'000);
    if (!box) break;
    const std::string text = box.text();
    box.ok();
    if (text == page_finished) break;
    boxes += " [" + text + "]";
  }
  const std::string status = queue.list_cell(0, 3);
  outcome.succeeded = status == page_decrypted;
  outcome.said = "status " + status + boxes;
  main.click_label("退出");
  app.wait_exit();
  return outcome;
}

// --- one case --------------------------------------------------------------------------------

struct Cell {
  bool applies = true;
  std::vector<std::string> problems;
  std::string note;  // what happened, when it passed
};

// The data each piece of a case has: large where the run must still be writing when killed, small
// enough that three of them do not fit the room a full volume leaves.
std::size_t unit_for(Fault fault) {
  if (fault == Fault::killed_writing) return 32u << 20;
  if (fault == Fault::full_volume) return 256u << 10;
  return 64u << 10;
}

// Whether the fault ends the process during a placement of several files, where a kill that comes
// a moment late finds old files going to the bin already.
bool killed_in_placement(Fault fault) {
  return fault == Fault::killed_recording || fault == Fault::killed_placing || fault == Fault::killed_binning;
}

// Whether every file in the bin holds the bytes of one of the old files.
bool binned_is_old(const Files& binned, const Files& old) {
  return std::all_of(binned.begin(), binned.end(), [&](const auto& entry) {
    return std::any_of(old.begin(), old.end(), [&](const auto& o) { return o.second == entry.second; });
  });
}

class CellRun {
public:
  CellRun(Row row, Fault fault, const RecycleBin& bin, const FullVolume& volume, const e2e::TempFolder& scratch)
      : row_(row), fault_(fault), bin_(bin), volume_(volume), scratch_(scratch) {}

  Cell run(int attempt) {
    Cell cell;
    if (needs_several(fault_) && (row_ == Row::encrypt || row_ == Row::page)) {
      cell.applies = false;  // one file: nothing is placed together
      return cell;
    }
    const std::string base = std::string(tag(row_)) + "-" + std::string(tag(fault_)) + "-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    std::unique_ptr<Folder> folder;
    std::optional<e2e::TempFolder> temp;
    std::string path;
    if (fault_ == Fault::other_volume) {
      folder = std::make_unique<Folder>(wine_path("/dev/shm/" + base));
      path = folder->path();
    } else if (fault_ == Fault::full_volume && volume_.mounted()) {
      folder = std::make_unique<Folder>(volume_.path() + "\\" + base);
      path = folder->path();
    } else {
      temp.emplace();
      path = temp->path();
    }
    const std::size_t unit = unit_for(fault_);
    const Scene scene = prepare(row_, path, base, unit);
    Files old;
    for (const auto& target : scene.targets) {
      old[target] = "the user's own " + target + ", older than this run";
      e2e::write_file(path + "\\" + target, old[target]);
    }
    const std::set<std::string> names_before = names_in(path);
    const std::set<std::string> bin_before = bin_.names();
    const std::string victim = path + "\\" + scene.targets.back();

    // The fault.
    std::optional<std::uint64_t> file_limit;
    constexpr std::uint64_t room = 300u << 10;  // less than any output, more than an old file
    if (fault_ == Fault::read_only) set_read_only(victim, true);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (fault_ == Fault::held_open) {
      held = CreateFileW(e2e::to_wide(victim).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (held == INVALID_HANDLE_VALUE) cell.problems.push_back("could not hold " + scene.targets.back() + " open");
    }
    if (fault_ == Fault::full_volume) {
      // The decryption of a .nez gets its archive written, and fails unpacking it.
      const std::uint64_t extra = row_ == Row::unpack ? scene.inputs.begin()->second.size() : 0;
      if (volume_.mounted()) {
        if (!volume_.leave_room(room + extra)) cell.problems.push_back("could not fill the volume");
      } else {
        file_limit = unit / 2;  // less than any output, a split piece included
      }
    }

    // A Recycle Bin that takes nothing: the runs see a data folder whose Trash is a plain file.
    std::optional<Folder> data_home;
    if (fault_ == Fault::bin_refuses) {
      const std::string unix_path = "/tmp/quillet-nobin-" + std::to_string(GetCurrentProcessId());
      data_home.emplace(wine_path(unix_path));
      e2e::write_file(*data_home / "Trash", "a file where the Recycle Bin's folder belongs");
      SetEnvironmentVariableW(L"XDG_DATA_HOME", e2e::to_wide(unix_path).c_str());
    }

    const Watch watch{.when = kill_when(fault_), .folder = path, .bin = &bin_, .binned_before = bin_before};
    const Outcome outcome = row_ == Row::page ? run_page(scene.arguments, watch, file_limit)
                                              : run_tool(scene.arguments, watch, scratch_ / "stderr.txt", file_limit);
    if (data_home) {
      SetEnvironmentVariableW(L"XDG_DATA_HOME", e2e::to_wide(bin_.data_home()).c_str());
      if (e2e::read_file(*data_home / "Trash") != "a file where the Recycle Bin's folder belongs" ||
          names_in(data_home->path()) != std::set<std::string>{"Trash"}) {
        cell.problems.push_back("the refusing Recycle Bin changed");
      }
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    if (fault_ == Fault::full_volume) volume_.empty_filler();
    std::string said = outcome.said;
    if (row_ != Row::page && !outcome.succeeded) {
      std::string error = e2e::read_file(scratch_ / "stderr.txt").value_or("");
      std::replace(error.begin(), error.end(), '\n', ' ');
      said += ": " + error;
    }
    // After a killed run, the next job in the folder finishes or undoes what it left.
    const auto left_by_kill = entries_of(path);
    landed_ = outcome.cut_short && kill_landed(watch, left_by_kill);
    if (watch.when != KillWhen::never && !landed_) {
      cell.note = outcome.cut_short ? "the kill came too late; " : "ended before the kill; ";
    }
    if (outcome.cut_short) {
      e2e::write_file(path + "\\next.txt", "the next job");
      if (run_quillet("encrypt --pass env:PW \"" + path + "\\next.txt\"") != 0) {
        cell.problems.push_back("the next job in the folder failed");
      }
      e2e::delete_file(path + "\\next.txt");
      e2e::delete_file(path + "\\next.txt.nef");
    }

    // The checks.
    const auto problem = [&](const std::string& what) { cell.problems.push_back(what + " (" + said + ")"); };
    if (!outcome.started) problem("the run did not start");
    for (const auto& [name, bytes] : scene.inputs) {
      if (e2e::read_file(path + "\\" + name) != bytes) problem(name + " (read by the run) changed");
    }
    if (fault_ == Fault::read_only && !(GetFileAttributesW(e2e::to_wide(victim).c_str()) & FILE_ATTRIBUTE_READONLY)) {
      problem(scene.targets.back() + " is no longer read-only");
    }
    set_read_only(victim, false);
    const std::set<std::string> names_after = names_in(path);
    for (const auto& name : names_after) {
      if (!names_before.contains(name)) problem(name + " left in the folder");
    }
    for (const auto& name : names_before) {
      if (!names_after.contains(name)) problem(name + " gone from the folder");
    }
    std::size_t kept = 0;
    std::size_t replaced = 0;
    std::optional<Files> made;
    for (const auto& target : scene.targets) {
      const auto bytes = e2e::read_file(path + "\\" + target);
      if (!bytes) continue;  // gone from the folder, said above
      if (bytes == old[target]) {
        ++kept;
        continue;
      }
      if (!made) made = reference(row_, base, unit);
      if (bytes == (*made)[target]) {
        ++replaced;
      } else {
        problem(target + " holds neither its old bytes nor the new ones");
      }
    }
    const Files binned = bin_.take_new(bin_before);
    std::multiset<std::string> binned_bytes;
    for (const auto& entry : binned) binned_bytes.insert(entry.second);
    if (kept == scene.targets.size()) {
      if (outcome.succeeded) problem("the run said it succeeded, yet every old file is still there");
      // Wine's bin takes a file of another volume as a copy, and deletes the original outright,
      // which the program notices and undoes; Windows has a bin on each volume, or none. And a
      // process ended just as an old file went to the bin leaves it there as well as back in place
      // (the next job puts it back from its second name rather than leave the folder half new).
      const bool copies_allowed = fault_ == Fault::other_volume ||
                                  (killed_in_placement(fault_) && outcome.cut_short && binned_is_old(binned, old));
      if (!binned.empty() && !copies_allowed) problem("the Recycle Bin holds " + listed(binned) + " of a failed run");
      cell.note += outcome.cut_short ? "all old" : "kept, failed";
      if (!binned.empty() && copies_allowed) cell.note += "; the bin holds a copy of " + listed(binned);
    } else if (replaced == scene.targets.size()) {
      if (!outcome.succeeded && !outcome.cut_short) problem("the run said it failed, yet it replaced the files");
      if (must_fail(fault_)) problem("replaced in spite of the fault");
      std::multiset<std::string> olds;
      for (const auto& entry : old) olds.insert(entry.second);
      if (binned_bytes != olds) {
        problem("replaced, but the Recycle Bin holds " + std::to_string(binned.size()) + " of the " +
                std::to_string(olds.size()) + " old files");
      }
      cell.note += outcome.cut_short ? "all new, old ones binned" : "replaced, old ones binned";
    } else if (killed_in_placement(fault_) && outcome.cut_short && kept + replaced == scene.targets.size() &&
               binned.size() >= replaced && binned_is_old(binned, old)) {
      // The known limit: an old file in the bin cannot be fetched back, so a process ended while the
      // old files go to the bin one by one leaves those binned replaced and the rest old.
      cell.note += "mixed after the kill: " + std::to_string(replaced) + " new, their old files in the bin, " +
                   std::to_string(kept) + " old";
    } else {
      problem("not all old nor all new: " + std::to_string(kept) + " old, " + std::to_string(replaced) + " new of " +
              std::to_string(scene.targets.size()) + ", the Recycle Bin holding " +
              (binned.empty() ? std::string("nothing") : listed(binned)));
    }
    std::string left;
    for (const auto& [name, size] : left_by_kill) {
      if (!names_before.contains(name)) left += " " + name + " (" + std::to_string(size) + " bytes)";
    }
    if (outcome.cut_short && !left.empty()) cell.note += "; the next job cleaned up";
    if (!cell.problems.empty() && outcome.cut_short) {
      problem("after the kill, before the next job:" + left);
    }
    return cell;
  }

  // Whether the last run was killed where its fault aims.
  bool landed() const { return landed_; }

private:
  Row row_;
  Fault fault_;
  const RecycleBin& bin_;
  const FullVolume& volume_;
  const e2e::TempFolder& scratch_;
  bool landed_ = false;
};

std::string cell_text(const Cell& cell) {
  if (!cell.applies) return "n/a";
  if (cell.problems.empty()) return "ok (" + cell.note + ")";
  return "FAIL: " + cell.problems.front() +
         (cell.problems.size() > 1 ? " (+" + std::to_string(cell.problems.size() - 1) + " more)" : "");
}

// The matrix as a table, one line per row and then each cell's text below it.
std::string table(const std::map<std::pair<Row, Fault>, Cell>& cells, const FullVolume& volume) {
  std::ostringstream out;
  constexpr int first = 40;
  constexpr int width = 16;
  const auto pad = [](std::string text, std::size_t to) {
    if (text.size() > to - 1) text = text.substr(0, to - 4) + "...";
    return text + std::string(to - text.size(), ' ');
  };
  out << "\nFault matrix (each cell in full below the table)\n" << pad("", first);
  for (const Fault fault : faults) out << pad(std::string(label(fault)), width);
  out << "\n";
  for (const Row row : rows) {
    out << pad(std::string(label(row)), first);
    for (const Fault fault : faults) {
      const Cell& cell = cells.at({row, fault});
      out << pad(!cell.applies ? "n/a" : cell.problems.empty() ? "ok" : "FAIL", width);
    }
    out << "\n";
  }
  out << "\n";
  for (const Row row : rows) {
    for (const Fault fault : faults) {
      out << label(row) << " x " << label(fault) << ": " << cell_text(cells.at({row, fault})) << "\n";
    }
  }
  out << "full volume: " << volume.describe() << "\n";
  return out.str();
}

class FaultMatrix : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::registry::write_string(settings_key, "firstrun", "1");
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }
};

TEST_F(FaultMatrix, EveryWindowsPathKeepsTheUsersFilesWhateverGoesWrong) {
  const RecycleBin bin;
  ASSERT_TRUE(bin.known()) << "XDG_DATA_HOME names the Recycle Bin's folder under Wine";
  const FullVolume volume;
  const e2e::TempFolder scratch;
  std::map<std::pair<Row, Fault>, Cell> cells;
  for (const Row row : rows) {
    for (const Fault fault : faults) {
      CellRun cell_run(row, fault, bin, volume, scratch);
      Cell cell = cell_run.run(0);
      // A placement takes moments: another try when the kill missed it.
      for (int attempt = 1;
           attempt < 8 && needs_several(fault) && cell.applies && !cell_run.landed() && cell.problems.empty();
           ++attempt) {
        cell = cell_run.run(attempt);
      }
      for (const auto& problem : cell.problems) {
        ADD_FAILURE() << label(row) << " x " << label(fault) << ": " << utf8(problem);
      }
      cells[{row, fault}] = std::move(cell);
      if (row == Row::page) {
        e2e::registry::delete_key(settings_key);
        e2e::registry::write_string(settings_key, "firstrun", "1");
      }
    }
  }
  std::cout << utf8(table(cells, volume)) << std::flush;
}

}  // namespace
