/*
 * Keeps one record file per process under the user's state folder, listing the names of files that
 * process made. A later process reads an ended process's record to check that a file is really its
 * leftover. record_own_file appends through a single OwnRecord shared by every thread; the record
 * is opened on first use and unlinked at normal exit. recorded_own_file and own_files_record read
 * or name the record of any process id.
 */
#include "platform/process.h"

#include "platform/encoding.h"
#include "platform/own_files_record.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace quillet::platform {
namespace {

// The folder of the records: made, with its parents, on first use; "" when there is no profile.
std::string records_folder(bool make) {
  std::string state;
  // Only absolute paths count: a relative XDG_STATE_HOME falls back to HOME, and with neither
  // there is no record folder.
  if (const char* home = std::getenv("XDG_STATE_HOME"); home && *home == '/') {
    state = home;
  } else if (const char* user = std::getenv("HOME"); user && *user == '/') {
    state = std::string(user) + "/.local/state";
  } else {
    return {};
  }
  const std::string folder = state + "/quillet/own-files";
  if (make) {
    // Each prefix that ends before a slash is made in turn, and errors such as an existing folder
    // are ignored. The last mkdir makes the final component, which no slash follows.
    for (std::size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1)) {
      (void)::mkdir(folder.substr(0, at).c_str(), 0700);
    }
    (void)::mkdir(folder.c_str(), 0700);
  }
  return folder;
}

std::string record_path(std::uint32_t id, bool make) {
  const std::string folder = records_folder(make);
  return folder.empty() ? folder : folder + "/" + std::to_string(id);
}

// This process's record, open for appending; removed when the process ends normally. Never
// destroyed: another thread may still make a file while main returns.
class OwnRecord {
public:
  bool add(std::string_view name) {
    const std::lock_guard lock(mutex_);
    // A child made by fork keeps a record of its own.
    if (fd_ >= 0 && owner_ != current_process_id()) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) {
      owner_ = current_process_id();
      path_ = record_path(owner_, true);
      if (path_.empty()) return false;
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
      if (fd_ < 0) return false;
      // The handler is registered only once, and a forked child inherits it. remove then acts only
      // for the process whose own record it holds.
      if (!exit_handled_) std::atexit([] { own_record().remove(); });
      exit_handled_ = true;
    }
    const std::string entry = record_entry(name);
    return ::write(fd_, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  }
  void remove() {
    const std::lock_guard lock(mutex_);
    // A forked child that never added a name leaves its parent's record alone.
    if (fd_ < 0 || owner_ != current_process_id()) return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
  }
  static OwnRecord& own_record() {
    static OwnRecord& record = *new OwnRecord;
    return record;
  }

private:
  std::mutex mutex_;
  int fd_ = -1;
  std::uint32_t owner_ = 0;
  bool exit_handled_ = false;
  std::string path_;
};

}  // namespace

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool process_running(std::uint32_t id) {
  if (id == 0 || id > static_cast<std::uint32_t>(INT32_MAX)) return false;
  // Signal 0 only checks that the process exists. EPERM means it exists under another user, so it
  // counts as running. The INT32_MAX bound keeps the id from turning into a negative pid.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

bool record_own_file(std::string_view name) { return OwnRecord::own_record().add(name); }

bool recorded_own_file(std::uint32_t process_id, std::string_view name) {
  const std::string path = record_path(process_id, false);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  // A record that cannot be opened reads as empty.
  const std::string record{std::istreambuf_iterator<char>(in), {}};
  return record_lists(record, name);
}

std::string own_files_record(std::uint32_t process_id) {
  // Unlike recorded_own_file, this makes the record folder.
  return utf8_to_gbk(record_path(process_id, true)).value_or("");
}

}  // namespace quillet::platform
