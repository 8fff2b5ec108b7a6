#include "platform/linux/linux_file_system.h"

#include "platform/background_flush.h"
#include "platform/encoding.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <utility>

namespace quillet::platform {
namespace {

std::optional<std::string> native(const std::string& gbk_path) {
  if (gbk_path.empty()) return std::nullopt;
  return gbk_to_utf8(gbk_path);
}

class PosixFile final : public File {
public:
  explicit PosixFile(int fd)
      : fd_(fd), device_sync_([fd] { return ::fdatasync(fd) == 0 || errno == EINVAL; }) {}
  ~PosixFile() override {
    (void)device_sync_.wait();
    ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    std::size_t total = 0;
    while (total < buffer.size()) {
      const ssize_t n = ::read(fd_, buffer.data() + total, buffer.size() - total);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
    }
    return total;
  }

  bool write(std::span<const std::uint8_t> data) override {
    std::size_t total = 0;
    while (total < data.size()) {
      const ssize_t n = ::write(fd_, data.data() + total, data.size() - total);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      total += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::optional<std::int64_t> seek(std::int64_t offset, SeekFrom from) override {
    const int whence = from == SeekFrom::begin ? SEEK_SET : from == SeekFrom::current ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) return std::nullopt;
    return static_cast<std::int64_t>(pos);
  }

  std::optional<std::int64_t> size() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
  }

  bool flush() override {
    const bool synced_behind = device_sync_.wait();
    return (::fsync(fd_) == 0 || errno == EINVAL) && synced_behind;
  }

  void write_behind() override {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) return;
    // Only whole pages go: a page the next write still adds to would be written twice, and, once
    // dropped from the cache, read back from the disk before that write could fill it.
    const off_t end = position / page_size() * page_size();
    // The new bytes are on their way before the wait for the last ones, so the device always has
    // work queued.
    const Range started{std::min(behind_.to, end), end};
    if (started.to > started.from) {
      (void)::sync_file_range(fd_, started.from, started.to - started.from, SYNC_FILE_RANGE_WRITE);
    }
    if (behind_.to > behind_.from) {
      const off_t length = behind_.to - behind_.from;
      // Once on the disk, its pages leave the cache and come back for the next pieces, which is
      // far cheaper than fresh pages for every piece of a long output.
      if (::sync_file_range(fd_, behind_.from, length,
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0) {
        (void)::posix_fadvise(fd_, behind_.from, length, POSIX_FADV_DONTNEED);
        // The device may hold them in a cache of its own, which only a sync empties.
        device_sync_.start(behind_.to);
      }
    }
    behind_ = started;
  }

private:
  static off_t page_size() {
    static const off_t size = std::max<off_t>(::sysconf(_SC_PAGESIZE), 512);
    return size;
  }

  int fd_;
  BackgroundFlush device_sync_;  // EINVAL: a file with nothing to sync, such as a pipe
  struct Range {
    off_t from = 0;
    off_t to = 0;
  };
  Range behind_;  // the bytes the last write_behind started writing out
};

// A temporary file: made with O_TMPFILE, so without a name until it is linked into its folder, or,
// where the file system cannot do that, made under its name and removed again unless it is kept.
class PosixTemporary final : public TemporaryFile {
public:
  PosixTemporary(LinuxFileSystem& files, int fd, std::string name, bool named)
      : files_(files), file_(fd), fd_(fd), name_(std::move(name)), named_(named) {}
  ~PosixTemporary() override {
    if (named_ && !kept_) {
      if (const auto p = native(name_)) ::unlink(p->c_str());
    }
  }
  PosixTemporary(const PosixTemporary&) = delete;
  PosixTemporary& operator=(const PosixTemporary&) = delete;

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override { return file_.read(buffer); }
  bool write(std::span<const std::uint8_t> data) override { return file_.write(data); }
  std::optional<std::int64_t> seek(std::int64_t offset, SeekFrom from) override { return file_.seek(offset, from); }
  std::optional<std::int64_t> size() const override { return file_.size(); }
  bool flush() override { return file_.flush(); }
  void write_behind() override { file_.write_behind(); }

  bool keep(const std::string& path) override {
    if (!named_) {
      // The file takes its own name first: a link cannot replace a file, a rename can.
      const auto p = native(name_);
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (!p || ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, p->c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
      named_ = true;
    }
    if (path != name_ && (!files_.take_permissions(name_, path) || !files_.replace(name_, path))) {
      // Nameless again, where it was nameless before.
      if (const auto p = native(name_); p && ::unlink(p->c_str()) == 0) named_ = false;
      return false;
    }
    kept_ = true;
    return true;
  }

private:
  LinuxFileSystem& files_;
  PosixFile file_;
  int fd_;
  std::string name_;
  bool named_;
  bool kept_ = false;
};

// Whether files can be made without a name and linked later: that needs /proc, through which the
// link is made.
bool nameless_files_possible() {
  static const bool possible = ::access("/proc/self/fd", X_OK) == 0;
  return possible;
}

// The process's file mode creation mask, read without setting it: umask() alone can only be read by
// changing it, which would race with other threads creating files.
mode_t creation_mask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Gives path the owner, group and permission bits of the file it is about to replace, as far as
// the process may. When the group cannot be kept, its permission bits are dropped rather than
// granted to another group.
bool take_permissions_of(const char* path, const struct stat& replaced) {
  const bool group_kept =
      ::chown(path, replaced.st_uid, replaced.st_gid) == 0 || ::chown(path, static_cast<uid_t>(-1), replaced.st_gid) == 0;
  mode_t mode = replaced.st_mode & 0777;
  if (!group_kept) mode &= ~static_cast<mode_t>(0070);
  return ::chmod(path, mode) == 0;
}

// Neither we nor anyone else may write it, as the read-only attribute says on Windows. A symbolic
// link is replaced itself, so only a plain file can be read-only.
bool read_only(const char* path, const struct stat& st) {
  return S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(path, W_OK) != 0);
}

}  // namespace

std::unique_ptr<File> LinuxFileSystem::open(const std::string& path, OpenMode mode) {
  const auto p = native(path);
  if (!p) return nullptr;
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read:
    case OpenMode::read_exclusive:
    case OpenMode::read_deny_write: flags |= O_RDONLY; break;
    case OpenMode::read_write: flags |= O_RDWR; break;
    case OpenMode::create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::create_new: flags |= O_RDWR | O_CREAT | O_EXCL; break;
  }
  // A new output stays private until it takes its target's place (replace gives it its final mode).
  const int fd = ::open(p->c_str(), flags, mode == OpenMode::create_new ? 0600 : 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Sharing rules are advisory on Linux; an exclusive open takes a lock that other exclusive opens respect.
  if ((mode == OpenMode::read_exclusive || mode == OpenMode::create || mode == OpenMode::create_new) &&
      ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (mode == OpenMode::read_deny_write && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<TemporaryFile> LinuxFileSystem::create_temporary(const std::string& path) {
  const auto p = native(path);
  if (!p) return nullptr;
  if (nameless_files_possible()) {
    const std::string folder = folder_of(*p);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return std::make_unique<PosixTemporary>(*this, fd, path, false);
  }
  // A file system without nameless files.
  const int fd = ::open(p->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    ::unlink(p->c_str());
    return nullptr;
  }
  return std::make_unique<PosixTemporary>(*this, fd, path, true);
}

bool LinuxFileSystem::exists(const std::string& path) const {
  const auto p = native(path);
  struct stat st {};
  return p && ::lstat(p->c_str(), &st) == 0;
}

bool LinuxFileSystem::is_link(const std::string& path) const {
  const auto p = native(path);
  struct stat st {};
  return p && ::lstat(p->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool LinuxFileSystem::is_directory(const std::string& path) const {
  const auto p = native(path);
  struct stat st {};
  return p && ::stat(p->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::int64_t> LinuxFileSystem::file_size(const std::string& path) const {
  const auto p = native(path);
  struct stat st {};
  if (!p || ::stat(p->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

bool LinuxFileSystem::remove(const std::string& path) {
  const auto p = native(path);
  return p && ::unlink(p->c_str()) == 0;
}

bool LinuxFileSystem::replace(const std::string& from, const std::string& to) {
  const auto f = native(from);
  const auto t = native(to);
  if (!f || !t) return false;
  struct stat replaced {};
  if (::lstat(t->c_str(), &replaced) == 0 && read_only(t->c_str(), replaced)) return false;
  return std::rename(f->c_str(), t->c_str()) == 0;
}

bool LinuxFileSystem::take_permissions(const std::string& path, const std::string& target) {
  const auto p = native(path);
  const auto t = native(target);
  if (!p || !t) return false;
  struct stat replaced {};
  if (::lstat(t->c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) return take_permissions_of(p->c_str(), replaced);
  return ::chmod(p->c_str(), 0666 & ~creation_mask()) == 0;
}

bool LinuxFileSystem::retire(const std::string&, const std::string&) { return replacing_ == Replacing::allowed; }

std::vector<std::string> LinuxFileSystem::entry_names(const std::string& folder) const {
  std::vector<std::string> names;
  const auto p = folder.empty() ? std::optional<std::string>(".") : native(folder);
  if (!p) return names;
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::opendir(p->c_str()));
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool listed = entry->d_type == DT_REG || entry->d_type == DT_DIR ||
                        (entry->d_type == DT_UNKNOWN &&
                         ::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)));
    if (!listed) continue;
    if (auto gbk = utf8_to_gbk(entry->d_name)) names.push_back(std::move(*gbk));
  }
  return names;
}

bool LinuxFileSystem::remove_if_unused(const std::string& path) {
  const auto p = native(path);
  if (!p) return false;
  const int fd = ::open(p->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // The writer of a temporary file holds an exclusive lock on it; the lock taken here is held
  // until the file is gone. A write lease is only granted while no other process has the file
  // open at all (a reader such as tail -f included); it is given up before the file is closed.
  struct stat held {}, named {};
  const bool alone = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                     ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
  const bool removed = alone && ::lstat(p->c_str(), &named) == 0 && named.st_dev == held.st_dev &&
                       named.st_ino == held.st_ino && ::unlink(p->c_str()) == 0;
  if (alone) (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
  ::close(fd);
  return removed;
}

std::string LinuxFileSystem::final_path(const std::string& path) const {
  const auto p = native(path);
  struct stat st {};
  if (!p || ::lstat(p->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p->c_str(), nullptr), &std::free);
  if (!resolved) return path;
  return utf8_to_gbk(resolved.get()).value_or(path);
}

bool LinuxFileSystem::same_file(const std::string& a, const std::string& b) const {
  const auto pa = native(a);
  const auto pb = native(b);
  struct stat sa {}, sb {};
  if (!pa || !pb || ::stat(pa->c_str(), &sa) != 0 || ::stat(pb->c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool LinuxFileSystem::set_hidden(const std::string& path, bool) { return exists(path); }

bool LinuxFileSystem::is_read_only(const std::string& path) const {
  const auto p = native(path);
  struct stat st {};
  return p && ::lstat(p->c_str(), &st) == 0 && read_only(p->c_str(), st);
}

bool LinuxFileSystem::create_folder(const std::string& path) {
  const auto p = native(path);
  if (!p) return false;
  return ::mkdir(p->c_str(), 0755) == 0 || (errno == EEXIST && is_directory(path));
}

bool LinuxFileSystem::remove_folder(const std::string& path) {
  const auto p = native(path);
  return p && ::rmdir(p->c_str()) == 0;
}

std::optional<std::uint64_t> LinuxFileSystem::free_space(const std::string& path) const {
  const auto p = native(path);
  struct statvfs st {};
  if (!p || ::statvfs(p->c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

std::string LinuxFileSystem::folder_of(const std::string& path) const {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LinuxFileSystem::join(const std::string& folder, const std::string& name) const {
  if (folder.empty()) return name;
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace quillet::platform
