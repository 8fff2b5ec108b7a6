/*
 * Keeps, for each process, a record file under %LOCALAPPDATA%\Quillet\own-files, named by the
 * process id, that lists the files the process made for itself. OwnRecord creates and opens this
 * process's record on the first add, appends entries under a mutex, and registers an atexit
 * handler that closes and deletes the record. recorded_own_file reads another process's record
 * whole and asks record_lists whether it holds a name. process_running tells whether an id still
 * belongs to a live process.
 */
#include "platform/process.h"

#include "platform/own_files_record.h"
#include "platform/win32/wide.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace quillet::platform {
namespace {

// The folder of the records: made on first use; "" when there is no profile.
std::wstring records_folder(bool make) {
  wchar_t local[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  // A length of 0 means the variable is missing; MAX_PATH or more is the size the value would
  // need, so the buffer did not hold it.
  if (length == 0 || length >= MAX_PATH) return {};
  const std::wstring program = std::wstring(local) + L"\\Quillet";
  const std::wstring folder = program + L"\\own-files";
  if (make) {
    // The parent is made first because CreateDirectoryW makes one level only; a folder that
    // already exists makes the call fail harmlessly.
    CreateDirectoryW(program.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  return folder;
}

std::wstring record_path(std::uint32_t id, bool make) {
  const std::wstring folder = records_folder(make);
  return folder.empty() ? folder : folder + L"\\" + std::to_wstring(id);
}

// This process's record, open for appending; removed when the process ends normally. Never
// destroyed: another thread may still make a file while main returns.
class OwnRecord {
public:
  bool add(std::string_view name) {
    const std::lock_guard lock(mutex_);
    if (file_ == INVALID_HANDLE_VALUE) {
      // The record is made only when this process first makes a file of its own, so a process that
      // makes none leaves no record.
      path_ = record_path(current_process_id(), true);
      if (path_.empty()) return false;
      // FILE_SHARE_READ lets recorded_own_file in another process read the record while this one
      // still appends to it.
      file_ = CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE) return false;
      // Registered once, after the handle exists; a process that does not exit normally leaves its
      // record behind for a later process to read.
      std::atexit([] { own_record().remove(); });
    }
    const std::string entry = record_entry(name);
    DWORD written = 0;
    return WriteFile(file_, entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr) &&
           written == entry.size();
  }
  void remove() {
    const std::lock_guard lock(mutex_);
    if (file_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(file_);
    DeleteFileW(path_.c_str());
    file_ = INVALID_HANDLE_VALUE;
  }
  static OwnRecord& own_record() {
    // Allocated and never deleted, so the object outlives static destruction and an add from
    // another thread during exit still finds it alive.
    static OwnRecord& record = *new OwnRecord;
    return record;
  }

private:
  std::mutex mutex_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::wstring path_;
};

}  // namespace

std::uint32_t current_process_id() { return GetCurrentProcessId(); }

bool process_running(std::uint32_t id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  // ERROR_INVALID_PARAMETER means no process has that id; any other failure, such as access
  // denied, means the process exists.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  // A process that has ended lives on as an object while anyone holds a handle to it.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

bool record_own_file(std::string_view name) { return OwnRecord::own_record().add(name); }

bool recorded_own_file(std::uint32_t process_id, std::string_view name) {
  const std::wstring path = record_path(process_id, false);
  if (path.empty()) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string record;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) record.append(buffer, got);
  CloseHandle(file);
  return record_lists(record, name);
}

// make is true here, so asking for the path also creates the folders.
std::string own_files_record(std::uint32_t process_id) { return win32::from_wide(record_path(process_id, true)); }

}  // namespace quillet::platform
