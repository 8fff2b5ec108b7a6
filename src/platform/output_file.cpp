#include "platform/output_file.h"

#include "text/gbk.h"

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <utility>

namespace quillet::platform {
namespace {

// "~" and the start of the target's name (whole characters only), then a number that differs
// between processes and between calls.
std::string temporary_name(std::string_view target_name) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  std::string name = "~";
  name.append(text::clip(target_name, 24)).append(".");
  name.append(std::to_string((salt + counter++) % 100000000u));
  return name.append(".part");
}

// Temporary files written but not yet committed or abandoned, by file system.
class Unfinished {
public:
  void add(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.emplace(&fs, path);
  }
  void erase(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.erase({&fs, path});
  }
  void remove_all() {
    std::lock_guard lock(mutex_);
    for (const auto& [fs, path] : paths_) (void)fs->remove(path);
    paths_.clear();
  }

private:
  std::mutex mutex_;
  std::set<std::pair<FileSystem*, std::string>> paths_;
};

Unfinished& unfinished() {
  static Unfinished outputs;
  return outputs;
}

// A new file under a fresh temporary name beside target, listed among the unfinished outputs;
// nullptr and an empty path when none could be made.
std::unique_ptr<File> create_temporary(FileSystem& fs, const std::string& target, std::string& path) {
  const std::string folder = fs.folder_of(target);
  std::string_view name = target;
  name.remove_prefix(folder.size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  std::unique_ptr<File> file;
  for (unsigned attempt = 0; attempt < 16 && !file; ++attempt) {
    path = folder.empty() ? temporary_name(name) : fs.join(folder, temporary_name(name));
    file = fs.open(path, OpenMode::create_new);
  }
  if (file) {
    unfinished().add(fs, path);
  } else {
    path.clear();
  }
  return file;
}

}  // namespace

void remove_unfinished_outputs() { unfinished().remove_all(); }

OutputFile::OutputFile(FileSystem& fs, std::string target) : fs_(fs), target_(std::move(target)) {
  file_ = create_temporary(fs_, target_, temporary_);
}

OutputFile::~OutputFile() {
  if (!committed_ && file_) {
    file_.reset();
    (void)fs_.remove(temporary_);
    unfinished().erase(fs_, temporary_);
  }
}

bool OutputFile::commit() {
  if (!file_ || committed_) return false;
  const bool flushed = file_->flush();
  file_.reset();
  unfinished().erase(fs_, temporary_);
  if (flushed && fs_.replace(temporary_, target_)) {
    committed_ = true;
    return true;
  }
  (void)fs_.remove(temporary_);
  return false;
}

ScratchFile::ScratchFile(FileSystem& fs, const std::string& near) : fs_(fs) {
  // Closed at once, so that the steps can open it by its path.
  (void)create_temporary(fs_, near, path_);
}

ScratchFile::~ScratchFile() {
  if (path_.empty()) return;
  (void)fs_.remove(path_);
  unfinished().erase(fs_, path_);
}

}  // namespace quillet::platform
