#include "platform/win32/win32_file_system.h"

#include "platform/background_flush.h"
#include "platform/win32/wide.h"
#include "text/gbk.h"

#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace quillet::platform::win32 {
namespace {

class HandleFile final : public File {
public:
  explicit HandleFile(HANDLE h) : handle_(h), device_flush_([h] { return FlushFileBuffers(h) != 0; }) {}
  ~HandleFile() override {
    (void)device_flush_.wait();
    CloseHandle(handle_);
  }
  HandleFile(const HandleFile&) = delete;
  HandleFile& operator=(const HandleFile&) = delete;

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    std::size_t total = 0;
    while (total < buffer.size()) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - total, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_, buffer.data() + total, want, &got, nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the end of a pipe whose writer has closed it
        return std::nullopt;
      }
      if (got == 0) break;
      total += got;
    }
    return total;
  }

  bool write(std::span<const std::uint8_t> data) override {
    std::size_t total = 0;
    while (total < data.size()) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - total, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handle_, data.data() + total, want, &put, nullptr) || put == 0) return false;
      total += put;
    }
    return true;
  }

  std::optional<std::int64_t> seek(std::int64_t offset, SeekFrom from) override {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER result{};
    const DWORD method = from == SeekFrom::begin ? FILE_BEGIN : from == SeekFrom::current ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(handle_, distance, &result, method)) return std::nullopt;
    return result.QuadPart;
  }

  std::optional<std::int64_t> size() const override {
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(handle_, &s)) return std::nullopt;
    return s.QuadPart;
  }

  bool flush() override {
    const bool flushed_behind = device_flush_.wait();
    return FlushFileBuffers(handle_) != 0 && flushed_behind;
  }

  // The system's lazy writer already writes the cache out by itself; a flush running beside the
  // writes also empties the device's own cache as they go.
  void write_behind() override {
    if (const auto end = seek(0, SeekFrom::current)) device_flush_.start(*end);
  }

private:
  HANDLE handle_;
  BackgroundFlush device_flush_;
};

// Whether the system deletes the file when its last handle closes.
bool set_delete_on_close(HANDLE file, bool delete_it) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = delete_it ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Renames the open file to path, replacing a file there.
bool rename_open_file(HANDLE file, const std::wstring& path) {
  // The name is read up to its terminating zero, which the buffer holds too.
  const std::size_t name_bytes = (path.size() + 1) * sizeof(wchar_t);
  std::vector<std::uint8_t> buffer(offsetof(FILE_RENAME_INFO, FileName) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, path.c_str(), name_bytes);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// A temporary file with a name, deleted by the system when its handle closes (also when the
// process is ended) unless it is kept first. The deletion is cleared only just before the file
// takes its place.
class HandleTemporary final : public TemporaryFile {
public:
  HandleTemporary(HANDLE h, std::wstring name, bool deleted_on_close)
      : file_(std::make_unique<HandleFile>(h)),
        handle_(h),
        name_(std::move(name)),
        deleted_on_close_(deleted_on_close) {}
  ~HandleTemporary() override {
    if (deleted_on_close_ || kept_) return;
    // A file system without the deletion on close: the file is removed by its name.
    handle_ = nullptr;
    file_.reset();
    DeleteFileW(name_.c_str());
  }
  HandleTemporary(const HandleTemporary&) = delete;
  HandleTemporary& operator=(const HandleTemporary&) = delete;

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override { return file_->read(buffer); }
  bool write(std::span<const std::uint8_t> data) override { return file_->write(data); }
  std::optional<std::int64_t> seek(std::int64_t offset, SeekFrom from) override { return file_->seek(offset, from); }
  std::optional<std::int64_t> size() const override { return file_->size(); }
  bool flush() override { return file_->flush(); }
  void write_behind() override { file_->write_behind(); }

  bool keep(const std::string& path) override {
    const std::wstring target = to_wide(path);
    if (deleted_on_close_ && !set_delete_on_close(handle_, false)) return false;
    if (target != name_ && !rename_open_file(handle_, target)) {
      if (deleted_on_close_) (void)set_delete_on_close(handle_, true);
      return false;
    }
    kept_ = true;
    deleted_on_close_ = false;
    return true;
  }

private:
  std::unique_ptr<File> file_;
  HANDLE handle_;
  std::wstring name_;
  bool deleted_on_close_;
  bool kept_ = false;
};

// How many names the file at path has; nullopt when it cannot be told.
std::optional<DWORD> link_count(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return info.nNumberOfLinks;
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> attributes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExW(to_wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return data;
}

}  // namespace

std::unique_ptr<File> Win32FileSystem::open(const std::string& path, OpenMode mode) {
  if (path.empty()) return nullptr;
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::read: share |= FILE_SHARE_DELETE; break;
    case OpenMode::read_exclusive: share = 0; break;
    case OpenMode::read_deny_write: share = FILE_SHARE_READ; break;
    case OpenMode::read_write: access |= GENERIC_WRITE; break;
    case OpenMode::create:
      access |= GENERIC_WRITE;
      share = 0;
      disposition = CREATE_ALWAYS;
      break;
    case OpenMode::create_new:
      access |= GENERIC_WRITE;
      share = FILE_SHARE_DELETE;  // an unfinished output can be removed while it is being written
      disposition = CREATE_NEW;
      break;
  }
  HANDLE h = CreateFileW(to_wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<HandleFile>(h);
}

std::unique_ptr<TemporaryFile> Win32FileSystem::create_temporary(const std::string& path) {
  if (path.empty()) return nullptr;
  std::wstring name = to_wide(path);
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  const bool deleted_on_close = set_delete_on_close(h, true);
  return std::make_unique<HandleTemporary>(h, std::move(name), deleted_on_close);
}

bool Win32FileSystem::exists(const std::string& path) const { return attributes(path).has_value(); }

bool Win32FileSystem::is_link(const std::string& path) const {
  const auto a = attributes(path);
  return a && (a->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Win32FileSystem::is_directory(const std::string& path) const {
  const auto a = attributes(path);
  return a && (a->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::int64_t> Win32FileSystem::file_size(const std::string& path) const {
  const auto a = attributes(path);
  if (!a || (a->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  return (static_cast<std::int64_t>(a->nFileSizeHigh) << 32) | a->nFileSizeLow;
}

bool Win32FileSystem::remove(const std::string& path) {
  const std::wstring w = to_wide(path);
  const DWORD a = GetFileAttributesW(w.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) != 0) {
    SetFileAttributesW(w.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  return !path.empty() && DeleteFileW(w.c_str()) != 0;
}

bool Win32FileSystem::replace(const std::string& from, const std::string& to) {
  return MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A moved file keeps its security, and a new one has that of its folder, as a file made there has.
bool Win32FileSystem::take_permissions(const std::string& path, const std::string&) { return exists(path); }

bool Win32FileSystem::retire(const std::string& path, const std::string& spare) {
  const std::wstring name = to_wide(path);
  const std::wstring second = to_wide(spare);
  // When the Recycle Bin does not take a file (a network drive, a removable one, a bin switched
  // off), the shell deletes it for good without a word. A second name keeps the file meanwhile,
  // and tells afterwards which of the two happened: binned, the file keeps all its names (the
  // bin's takes the place of the old one); deleted, it has lost one.
  if (path.empty() || spare.empty()) return false;
  // A file that another program holds without letting it be deleted cannot go to the bin, and its
  // second name could not be removed again either.
  HANDLE probe = CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  if (!CreateHardLinkW(second.c_str(), name.c_str(), nullptr)) return false;
  const auto names_before = link_count(second);
  std::wstring list = name;
  list.push_back(L'\0');  // a list of one path, ended by an empty one
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = list.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  const bool done = SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
  const bool gone = GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES;
  const auto names_after = link_count(second);
  const bool binned = done && gone && names_before && names_after && *names_after == *names_before;
  if (!binned && gone) {
    // Deleted for good: the file goes back under its own name.
    (void)MoveFileExW(second.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
    return false;
  }
  DeleteFileW(second.c_str());
  return binned;
}

std::vector<std::string> Win32FileSystem::entry_names(const std::string& folder) const {
  std::vector<std::string> names;
  const std::wstring pattern = to_wide(folder.empty() ? std::string("*") : join(folder, "*"));
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && name != L"." && name != L"..") {
      names.push_back(from_wide(name));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool Win32FileSystem::remove_if_unused(const std::string& path) {
  if (path.empty()) return false;
  // Shared with nobody: the open fails while any other handle has the file open.
  HANDLE h =
      CreateFileW(to_wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool removed = set_delete_on_close(h, true);
  CloseHandle(h);
  return removed;
}

// Windows programs meet symbolic links rarely; one is replaced itself, as MoveFileExW does.
std::string Win32FileSystem::final_path(const std::string& path) const { return path; }

bool Win32FileSystem::same_file(const std::string& a, const std::string& b) const {
  auto identity = [](const std::string& path) -> std::optional<BY_HANDLE_FILE_INFORMATION> {
    HANDLE h = CreateFileW(to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    return info;
  };
  if (a.empty() || b.empty()) return false;
  const auto ia = identity(a);
  const auto ib = identity(b);
  return ia && ib && ia->dwVolumeSerialNumber == ib->dwVolumeSerialNumber &&
         ia->nFileIndexHigh == ib->nFileIndexHigh && ia->nFileIndexLow == ib->nFileIndexLow;
}

bool Win32FileSystem::is_read_only(const std::string& path) const {
  const DWORD a = GetFileAttributesW(to_wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

bool Win32FileSystem::set_hidden(const std::string& path, bool hidden) {
  const std::wstring w = to_wide(path);
  const DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD wanted = hidden ? (a | FILE_ATTRIBUTE_HIDDEN) : (a & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  return SetFileAttributesW(w.c_str(), wanted) != 0;
}

bool Win32FileSystem::create_folder(const std::string& path) {
  if (path.empty()) return false;
  return CreateDirectoryW(to_wide(path).c_str(), nullptr) != 0 || is_directory(path);
}

bool Win32FileSystem::remove_folder(const std::string& path) {
  return !path.empty() && RemoveDirectoryW(to_wide(path).c_str()) != 0;
}

std::optional<std::uint64_t> Win32FileSystem::free_space(const std::string& path) const {
  ULARGE_INTEGER available{};
  if (path.empty() || !GetDiskFreeSpaceExW(to_wide(path).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::string Win32FileSystem::folder_of(const std::string& path) const {
  // The backslash can be the trail byte of a double-byte character, so search GBK-aware.
  const std::size_t back = text::find_last(path, "\\");
  const std::size_t slash = text::find_last(path, "/");
  std::size_t cut = back;
  if (cut == std::string::npos || (slash != std::string::npos && slash > cut)) cut = slash;
  if (cut == std::string::npos) return {};
  return path.substr(0, cut);
}

std::string Win32FileSystem::join(const std::string& folder, const std::string& name) const {
  if (folder.empty()) return name;
  const std::size_t last = text::find_last(folder, "\\");
  if (last != std::string::npos && last + 1 == folder.size()) return folder + name;
  return folder + "\\" + name;
}

}  // namespace quillet::platform::win32
