#include "platform/output_file.h"

#include "text/gbk.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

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

// A fresh temporary name in the folder of target.
std::string path_beside(const FileSystem& fs, const std::string& target) {
  const std::string folder = fs.folder_of(target);
  std::string_view name = target;
  name.remove_prefix(folder.size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  return folder.empty() ? temporary_name(name) : fs.join(folder, temporary_name(name));
}

// Temporary files written but not yet committed or abandoned, by file system. Each file is created
// and recorded, or moved and forgotten, in one step under the lock, so removing them all never
// misses one that is just being made or finished.
class Unfinished {
public:
  std::unique_ptr<File> create(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    auto file = fs.open(path, OpenMode::create_new);
    if (file) paths_.emplace(&fs, path);
    return file;
  }
  // Moves path over target; when that fails, path is removed instead.
  bool finish(FileSystem& fs, const std::string& path, const std::string& target) {
    std::lock_guard lock(mutex_);
    const bool moved = fs.replace(path, target);
    if (!moved) (void)fs.remove(path);
    paths_.erase({&fs, path});
    return moved;
  }
  // Moves each temporary over its target, all or none: a target is first moved aside, and when
  // one move fails, every target replaced so far gets its old file back.
  std::optional<std::size_t> finish_together(FileSystem& fs,
                                             const std::vector<std::pair<std::string, std::string>>& moves) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> backups;  // of moves[i]'s old target, or "" when there was none
    std::size_t placed = 0;
    for (; placed < moves.size(); ++placed) {
      const auto& [temporary, target] = moves[placed];
      std::string backup;
      if (fs.exists(target)) {
        // A folder or a device is never moved aside, nor a file that may not be replaced.
        if (!fs.file_size(target) || fs.is_read_only(target)) break;
        for (unsigned attempt = 0; attempt < 16 && (backup.empty() || fs.exists(backup)); ++attempt) {
          backup = path_beside(fs, target);
        }
        if (fs.exists(backup) || !fs.replace(target, backup)) break;
      }
      backups.push_back(std::move(backup));
      if (!fs.replace(temporary, target)) break;
    }
    const bool complete = placed == moves.size();
    for (std::size_t i = backups.size(); i-- > 0;) {
      const std::string& target = moves[i].second;
      if (complete) {
        if (!backups[i].empty()) (void)fs.remove(backups[i]);
        continue;
      }
      if (i < placed) (void)fs.remove(target);
      if (!backups[i].empty()) (void)fs.replace(backups[i], target);
    }
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (i >= placed) (void)fs.remove(moves[i].first);
      paths_.erase({&fs, moves[i].first});
    }
    if (complete) return std::nullopt;
    return placed;
  }
  void abandon(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    (void)fs.remove(path);
    paths_.erase({&fs, path});
  }
  // A folder made fresh at path: false when something is there already.
  bool create_folder(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    // create_folder also succeeds on a folder that is there already.
    if (fs.exists(path) || !fs.create_folder(path)) return false;
    folders_.emplace(&fs, path);
    return true;
  }
  void remove_folder(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    (void)fs.remove_folder(path);
    folders_.erase({&fs, path});
  }
  void remove_all(const std::function<void()>& then) {
    std::lock_guard lock(mutex_);
    for (const auto& [fs, path] : paths_) (void)fs->remove(path);
    paths_.clear();
    for (const auto& [fs, path] : folders_) (void)fs->remove_folder(path);
    folders_.clear();
    if (then) then();
  }

private:
  std::mutex mutex_;
  std::set<std::pair<FileSystem*, std::string>> paths_;
  std::set<std::pair<FileSystem*, std::string>> folders_;  // scratch folders, removed after the files
};

// Never destroyed: another thread may be ending the process through it while main returns.
Unfinished& unfinished() {
  static Unfinished& outputs = *new Unfinished;
  return outputs;
}

// A new file under a fresh temporary name beside target, listed among the unfinished outputs;
// nullptr and an empty path when none could be made.
std::unique_ptr<File> create_temporary(FileSystem& fs, const std::string& target, std::string& path) {
  std::unique_ptr<File> file;
  for (unsigned attempt = 0; attempt < 16 && !file; ++attempt) {
    path = path_beside(fs, target);
    file = unfinished().create(fs, path);
  }
  if (!file) path.clear();
  return file;
}

}  // namespace

void remove_unfinished_outputs(const std::function<void()>& end_process) { unfinished().remove_all(end_process); }

OutputFile::OutputFile(FileSystem& fs, const std::string& target) : fs_(fs), target_(fs.final_path(target)) {
  file_ = create_temporary(fs_, target_, temporary_);
}

OutputFile::~OutputFile() {
  if (!committed_ && (file_ || closed_)) {
    file_.reset();
    unfinished().abandon(fs_, temporary_);
  }
}

bool OutputFile::close(Flush flush) {
  if (!file_ || committed_) return closed_;
  const bool flushed = flush == Flush::cache_only || file_->flush();
  file_.reset();
  if (!flushed) {
    unfinished().abandon(fs_, temporary_);
    return false;
  }
  closed_ = true;
  return true;
}

bool OutputFile::commit(Flush flush) {
  if (committed_ || !close(flush)) return false;
  committed_ = unfinished().finish(fs_, temporary_, target_);
  return committed_;
}

std::optional<std::size_t> commit_together(std::span<OutputFile* const> outputs) {
  std::vector<std::pair<std::string, std::string>> moves;
  FileSystem* fs = nullptr;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputFile& output = *outputs[i];
    if (!output.closed_ || output.committed_ || (fs && fs != &output.fs_)) return i;
    fs = &output.fs_;
    moves.emplace_back(output.temporary_, output.target_);
  }
  if (!fs) return std::nullopt;
  const auto failed = unfinished().finish_together(*fs, moves);
  for (OutputFile* output : outputs) output->committed_ = true;  // moved, or removed with the rest
  return failed;
}

ScratchFile::ScratchFile(FileSystem& fs, const std::string& near) : fs_(fs) {
  // Closed at once, so that the steps can open it by its path.
  (void)create_temporary(fs_, near, path_);
}

bool ScratchFile::move_to(const std::string& target) {
  if (path_.empty()) return false;
  const bool moved = unfinished().finish(fs_, path_, target);
  path_.clear();
  return moved;
}

ScratchFile::~ScratchFile() {
  if (!path_.empty()) unfinished().abandon(fs_, path_);
}

std::optional<std::size_t> move_together(std::span<const std::pair<ScratchFile*, std::string>> moves) {
  std::vector<std::pair<std::string, std::string>> paths;
  FileSystem* fs = nullptr;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const ScratchFile& file = *moves[i].first;
    if (file.path_.empty() || (fs && fs != &file.fs_)) return i;
    fs = &file.fs_;
    paths.emplace_back(file.path_, moves[i].second);
  }
  if (!fs) return std::nullopt;
  const auto failed = unfinished().finish_together(*fs, paths);
  for (const auto& move : moves) move.first->path_.clear();  // moved, or removed with the rest
  return failed;
}

ScratchFolder::ScratchFolder(FileSystem& fs, const std::string& near) : fs_(fs) {
  for (unsigned attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
    std::string path = path_beside(fs_, near);
    if (unfinished().create_folder(fs_, path)) path_ = std::move(path);
  }
}

ScratchFolder::~ScratchFolder() {
  if (!path_.empty()) unfinished().remove_folder(fs_, path_);
}

}  // namespace quillet::platform
