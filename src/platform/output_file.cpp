#include "platform/output_file.h"

#include "platform/placement_journal.h"
#include "platform/process.h"
#include "text/gbk.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::platform {
namespace {

// The end of the name of a temporary file that the process makes, and of a second name it gives a
// user's file for a moment. Only the first kind is ever removed as a leftover: the second may be
// all that is left of the user's file when the process was ended at the wrong moment.
constexpr std::string_view temporary_suffix = ".part";
constexpr std::string_view second_name_suffix = ".old";
// The end of the name of the record of a placement of several files (PlacementJournal).
constexpr std::string_view journal_suffix = ".journal";

// "~" and the start of the target's name (whole characters only), then the process's id and a
// number that differs between calls, then suffix. The name goes into the record of the process's
// own files, the proof a later process needs before it removes such a file as a leftover.
std::string temporary_name(std::string_view target_name, std::string_view suffix) {
  static std::atomic<unsigned> counter{0};
  std::string name = "~";
  name.append(text::clip(target_name, 24)).append(".");
  name.append(std::to_string(current_process_id())).append("-").append(std::to_string(counter++));
  name.append(suffix);
  (void)record_own_file(name);
  return name;
}

// The id of the process that made the temporary file (or, with that suffix, the other file of the
// process's own) of that name; nullopt for any other name. (Digits, "-" and "." never stand in the
// second byte of a GBK character, so the name is read from its end.)
std::optional<std::uint32_t> temporary_owner(std::string_view name, std::string_view suffix = temporary_suffix) {
  if (!name.starts_with('~') || !name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  // The number taken last from the end of name, when digits run back to the separator.
  const auto take_number = [&name](char separator) -> std::optional<std::uint64_t> {
    const std::size_t at = name.find_last_of(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view digits = name.substr(at + 1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || digits.size() > 10 || !std::ranges::all_of(digits, digit)) return std::nullopt;
    name = name.substr(0, at);
    return std::stoull(std::string(digits));
  };
  if (!take_number('-')) return std::nullopt;
  const auto owner = take_number('.');
  if (!owner || name.size() < 2 || *owner > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*owner);
}

// The name of path without its folder.
std::string_view name_of(const FileSystem& fs, std::string_view path) {
  std::string_view name = path;
  name.remove_prefix(fs.folder_of(std::string(path)).size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  return name;
}

// A fresh temporary name in the folder of target.
std::string path_beside(const FileSystem& fs, const std::string& target,
                        std::string_view suffix = temporary_suffix) {
  const std::string folder = fs.folder_of(target);
  const std::string_view name = name_of(fs, target);
  return folder.empty() ? temporary_name(name, suffix) : fs.join(folder, temporary_name(name, suffix));
}

// Removes the temporary files and scratch folders that processes which have ended left in the
// folder of near, with the scratch files in those folders, after finishing or undoing what their
// placements left; a folder is looked through at most once a minute. Only what the record of the
// ended process's own files names is touched: a user's file of such a name is left alone.
void remove_stale_temporaries(FileSystem& fs, const std::string& near) {
  static std::mutex& mutex = *new std::mutex;
  static auto& swept = *new std::map<std::string, std::time_t>;
  const std::string folder = fs.folder_of(near);
  {
    const std::lock_guard lock(mutex);
    const std::time_t now = std::time(nullptr);
    const auto [last, first_time] = swept.try_emplace(folder, now);
    if (!first_time && now >= last->second && now - last->second < 60) return;
    last->second = now;
  }
  const auto in = [&fs](const std::string& at, const std::string& name) {
    return at.empty() ? name : fs.join(at, name);
  };
  // The id of the ended process that made the file of that name (and recorded it), if one did.
  const auto left_by = [](const std::string& name, std::string_view suffix) -> std::optional<std::uint32_t> {
    const auto owner = temporary_owner(name, suffix);
    if (!owner || *owner == current_process_id() || process_running(*owner)) return std::nullopt;
    if (!recorded_own_file(*owner, name)) return std::nullopt;
    return owner;
  };
  const auto names = fs.entry_names(folder);
  // Placements cut short come first: they may need files that step aside, which are no leftovers.
  for (const auto& name : names) {
    if (left_by(name, journal_suffix)) undo_placement(fs, in(folder, name));
  }
  for (const auto& name : names) {
    const auto owner = left_by(name, temporary_suffix);
    if (!owner) continue;
    const std::string path = in(folder, name);
    if (!fs.is_directory(path)) {
      (void)fs.remove_if_unused(path);
      continue;
    }
    for (const auto& inside : fs.entry_names(path)) {
      if (left_by(inside, temporary_suffix) == owner) (void)fs.remove_if_unused(in(path, inside));
    }
    (void)fs.remove_folder(path);
  }
}

// Whether the way to a target is clear for a file to take its place.
enum class Way { clear, blocked, kept };

// Temporary and scratch files not yet committed or abandoned, by path. Each file is created and
// recorded, or moved and forgotten, in one step under the lock, so removing them all never misses
// one that is just being made or finished.
class Unfinished {
public:
  std::unique_ptr<TemporaryFile> create_temporary(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    auto file = fs.create_temporary(path);
    if (file) paths_.emplace(path, &fs);
    return file;
  }
  bool create_scratch(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    if (!fs.open(path, OpenMode::create_new)) return false;
    paths_.emplace(path, &fs);
    return true;
  }
  // Gives the open temporary file (recorded as path) target's place.
  Way keep(FileSystem& fs, TemporaryFile& file, const std::string& path, const std::string& target,
           Existing existing) {
    std::lock_guard lock(mutex_);
    if (!paths_.contains(path)) return Way::blocked;  // removed with the unfinished outputs
    const Way way = make_way(fs, target, existing);
    if (way != Way::clear) return way;
    if (!file.keep(target)) return Way::blocked;
    paths_.erase(path);
    return Way::clear;
  }
  // Gives the open temporary file (recorded as path) that name for good.
  bool name(TemporaryFile& file, const std::string& path) {
    std::lock_guard lock(mutex_);
    return paths_.contains(path) && file.keep(path);
  }
  // Moves the closed file at path over target; when that fails, path is removed instead.
  Way finish(FileSystem& fs, const std::string& path, const std::string& target, Existing existing) {
    std::lock_guard lock(mutex_);
    Way way = paths_.contains(path) ? make_way(fs, target, existing) : Way::blocked;
    if (way == Way::clear && (!fs.take_permissions(path, target) || !fs.replace(path, target))) way = Way::blocked;
    if (way != Way::clear) (void)fs.remove(path);
    paths_.erase(path);
    return way;
  }
  struct Move {
    std::string temporary;
    std::string target;
    Existing existing;
  };
  // Moves each closed temporary over its target, all or none. Every target is checked before the
  // first is touched; then each old file steps aside under a second name and its new file takes
  // its place; only when every new file is in place are the old files retired, each under its own
  // name. When a step fails, every target not yet retired gets its old file back. The failed move
  // and its way, if one failed.
  std::optional<std::pair<std::size_t, Way>> finish_together(FileSystem& fs, const std::vector<Move>& moves) {
    std::lock_guard lock(mutex_);
    std::optional<std::pair<std::size_t, Way>> failed;
    for (std::size_t i = 0; i < moves.size() && !failed; ++i) {
      if (!paths_.contains(moves[i].temporary) || blocks_the_way(fs, moves[i].target)) failed.emplace(i, Way::blocked);
    }
    // Where each old file steps aside, or "" when there is none; on the disk until all is done.
    std::vector<PlacedFile> places;
    for (std::size_t i = 0; i < moves.size() && !failed; ++i) {
      const std::string& target = moves[i].target;
      PlacedFile place{target, "", "", ""};
      if (fs.exists(target)) {
        place.aside = fresh_path_beside(fs, target, second_name_suffix);
        place.waiting = fresh_path_beside(fs, target, temporary_suffix);
        place.spare = fresh_path_beside(fs, target, second_name_suffix);
        if (place.aside.empty() || place.waiting.empty() || place.spare.empty()) failed.emplace(i, Way::blocked);
      }
      places.push_back(std::move(place));
    }
    std::optional<PlacementJournal> journal;
    if (!failed && !moves.empty()) {
      journal.emplace(fs, path_beside(fs, journal_near(fs, moves.front().temporary), journal_suffix), places);
      if (!journal->ok()) failed.emplace(0, Way::blocked);
    }
    std::vector<std::string> aside;  // where moves[i]'s old file stepped aside, or "" when there was none
    std::size_t placed = 0;
    for (; !failed && placed < moves.size(); ++placed) {
      const auto& [temporary, target, existing] = moves[placed];
      std::string old = places[placed].aside;
      if (!fs.take_permissions(temporary, target)) break;
      if (!old.empty() && !fs.replace(target, old)) break;
      aside.push_back(std::move(old));
      if (!fs.replace(temporary, target)) break;
    }
    if (!failed && placed < moves.size()) failed.emplace(placed, Way::blocked);
    // Retiring: when one fails, its old file is back in place, and every other move not settled is
    // undone below. A file that retiring moved away cannot be fetched back from there.
    // Retired away, or undone by retire_aside; an old file that retire_aside could not put back
    // stays aside and is put back below.
    std::vector<bool> settled(aside.size(), false);
    for (std::size_t i = 0; !failed && i < moves.size(); ++i) {
      const auto& [temporary, target, existing] = moves[i];
      if (aside[i].empty() || existing == Existing::replace || paths_.contains(target)) continue;
      const Way way = retire_aside(fs, target, aside[i], places[i]);
      settled[i] = aside[i].empty();
      if (way != Way::clear) failed.emplace(i, way);
    }
    // A placement that cannot be recorded as done is undone, so that nothing later undoes it.
    if (!failed && journal && !journal->mark_done()) failed.emplace(0, Way::blocked);
    for (std::size_t i = aside.size(); i-- > 0;) {
      if (!failed) {
        if (!aside[i].empty()) (void)fs.remove(aside[i]);
        continue;
      }
      if (settled[i]) continue;
      const std::string& target = moves[i].target;
      if (i < placed) (void)fs.remove(target);
      if (!aside[i].empty()) (void)fs.replace(aside[i], target);
    }
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (failed && i >= placed) (void)fs.remove(moves[i].temporary);
      paths_.erase(moves[i].temporary);
    }
    return failed;
  }
  void abandon(FileSystem& fs, const std::string& path) {
    std::lock_guard lock(mutex_);
    (void)fs.remove(path);
    paths_.erase(path);
  }
  // Forgets a temporary file that went with its handle.
  void forget(const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.erase(path);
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
    for (const auto& [path, fs] : paths_) (void)fs->remove(path);
    paths_.clear();
    for (const auto& [fs, path] : folders_) (void)fs->remove_folder(path);
    folders_.clear();
    if (then) then();
  }

private:
  // A fresh name beside target that no file has; "" when none was found.
  static std::string fresh_path_beside(const FileSystem& fs, const std::string& target, std::string_view suffix) {
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
      std::string path = path_beside(fs, target, suffix);
      if (!fs.exists(path)) return path;
    }
    return {};
  }

  // What a placement's record is named after: the scratch folder its new files wait in, when they
  // do, so that the record stands in the folder a later job writes in; else the first new file.
  static std::string journal_near(const FileSystem& fs, const std::string& temporary) {
    const std::string folder = fs.folder_of(temporary);
    return temporary_owner(name_of(fs, folder)) ? folder : temporary;
  }

  // Whether what is at target may not be replaced at all: a folder, a device or a read-only file.
  // A symbolic link is replaced itself, wherever it leads.
  static bool blocks_the_way(const FileSystem& fs, const std::string& target) {
    if (!fs.exists(target) || fs.is_link(target)) return false;
    return !fs.file_size(target) || fs.is_read_only(target);
  }

  // Clears the way to target: a file there is retired unless existing says it is replaced outright
  // or it is a temporary or scratch file of this process.
  Way make_way(FileSystem& fs, const std::string& target, Existing existing) const {
    if (!fs.exists(target)) return Way::clear;
    if (blocks_the_way(fs, target)) return Way::blocked;
    if (existing == Existing::replace || paths_.contains(target)) return Way::clear;
    const std::string spare = fresh_path_beside(fs, target, second_name_suffix);
    if (spare.empty()) return Way::blocked;
    return fs.retire(target, spare) ? Way::clear : Way::kept;
  }

  // Retires the old file that stepped aside to old while its new file took target's place: the two
  // change places for the moment it takes, so that the old file is retired under its own name. When
  // retiring moved it away (into the Recycle Bin), the new file takes target's place and old is
  // cleared: that cannot be undone. When retiring left it where it was (a system that only allows
  // replacing), everything goes back as it was before. When it fails, the new file is gone, the old
  // one back at target, and old cleared.
  static Way retire_aside(FileSystem& fs, const std::string& target, std::string& old, const PlacedFile& place) {
    const std::string& waiting = place.waiting;
    if (!fs.replace(target, waiting)) return undo_placing(fs, target, old, Way::blocked);
    if (!fs.replace(old, target)) {
      (void)fs.replace(waiting, target);
      return undo_placing(fs, target, old, Way::blocked);
    }
    const Way way = fs.retire(target, place.spare) ? Way::clear : Way::kept;
    if (way == Way::clear && !fs.exists(target)) {
      old.clear();
      if (fs.replace(waiting, target)) return Way::clear;
      (void)fs.remove(waiting);  // the old file is where retiring put it
      return Way::blocked;
    }
    if (way == Way::clear && fs.replace(target, old)) {
      if (fs.replace(waiting, target)) return Way::clear;
      (void)fs.replace(old, target);
    }
    (void)fs.remove(waiting);
    old.clear();
    return way == Way::clear ? Way::blocked : way;
  }

  // Takes the new file away from target and gives it back its old file, if any (then cleared).
  static Way undo_placing(FileSystem& fs, const std::string& target, std::string& old, Way way) {
    (void)fs.remove(target);
    if (!old.empty() && fs.replace(old, target)) old.clear();
    return way;
  }

  std::mutex mutex_;
  std::map<std::string, FileSystem*> paths_;
  std::set<std::pair<FileSystem*, std::string>> folders_;  // scratch folders, removed after the files
};

// Never destroyed: another thread may be ending the process through it while main returns.
Unfinished& unfinished() {
  static Unfinished& outputs = *new Unfinished;
  return outputs;
}

}  // namespace

void remove_unfinished_outputs(const std::function<void()>& end_process) { unfinished().remove_all(end_process); }

OutputFile::OutputFile(FileSystem& fs, const std::string& target, Existing existing)
    : fs_(fs), target_(fs.final_path(target)), existing_(existing) {
  remove_stale_temporaries(fs_, target_);
  for (unsigned attempt = 0; attempt < 16 && !file_; ++attempt) {
    temporary_ = path_beside(fs_, target_);
    file_ = unfinished().create_temporary(fs_, temporary_);
  }
  if (!file_) temporary_.clear();
}

OutputFile::~OutputFile() {
  if (committed_) return;
  if (file_) {
    file_.reset();
    unfinished().forget(temporary_);
  } else if (closed_) {
    unfinished().abandon(fs_, temporary_);
  }
}

bool OutputFile::close(Flush flush) {
  if (!file_ || committed_) return closed_;
  const bool flushed = flush == Flush::cache_only || file_->flush();
  closed_ = flushed && unfinished().name(*file_, temporary_);
  file_.reset();
  if (!closed_) unfinished().forget(temporary_);
  return closed_;
}

bool OutputFile::commit(Flush flush) {
  if (committed_ || (!file_ && !closed_)) return false;
  Way way = Way::blocked;
  if (closed_) {
    way = unfinished().finish(fs_, temporary_, target_, existing_);
    closed_ = false;
  } else {
    if (flush == Flush::cache_only || file_->flush()) {
      way = unfinished().keep(fs_, *file_, temporary_, target_, existing_);
    }
    file_.reset();
    if (way != Way::clear) unfinished().forget(temporary_);
  }
  committed_ = way == Way::clear;
  target_kept_ = way == Way::kept;
  return committed_;
}

std::optional<std::size_t> commit_together(std::span<OutputFile* const> outputs) {
  std::vector<Unfinished::Move> moves;
  FileSystem* fs = nullptr;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputFile& output = *outputs[i];
    if (!output.closed_ || output.committed_ || (fs && fs != &output.fs_)) return i;
    fs = &output.fs_;
    moves.push_back({output.temporary_, output.target_, output.existing_});
  }
  if (!fs) return std::nullopt;
  const auto failed = unfinished().finish_together(*fs, moves);
  for (OutputFile* output : outputs) {
    output->committed_ = true;  // moved, or removed with the rest
    output->target_kept_ = false;
  }
  if (!failed) return std::nullopt;
  outputs[failed->first]->target_kept_ = failed->second == Way::kept;
  return failed->first;
}

ScratchFile::ScratchFile(FileSystem& fs, const std::string& near) : fs_(fs) {
  remove_stale_temporaries(fs_, near);
  for (unsigned attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
    path_ = path_beside(fs_, near);
    if (!unfinished().create_scratch(fs_, path_)) path_.clear();
  }
}

bool ScratchFile::move_to(const std::string& target) {
  if (path_.empty()) return false;
  const Way way = unfinished().finish(fs_, path_, target, Existing::retire);
  target_kept_ = way == Way::kept;
  path_.clear();
  return way == Way::clear;
}

ScratchFile::~ScratchFile() {
  if (!path_.empty()) unfinished().abandon(fs_, path_);
}

std::optional<std::size_t> move_together(std::span<const std::pair<ScratchFile*, std::string>> moves) {
  std::vector<Unfinished::Move> paths;
  FileSystem* fs = nullptr;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const ScratchFile& file = *moves[i].first;
    if (file.path_.empty() || (fs && fs != &file.fs_)) return i;
    fs = &file.fs_;
    paths.push_back({file.path_, moves[i].second, Existing::retire});
  }
  if (!fs) return std::nullopt;
  const auto failed = unfinished().finish_together(*fs, paths);
  for (const auto& move : moves) {
    move.first->path_.clear();  // moved, or removed with the rest
    move.first->target_kept_ = false;
  }
  if (!failed) return std::nullopt;
  moves[failed->first].first->target_kept_ = failed->second == Way::kept;
  return failed->first;
}

ScratchFolder::ScratchFolder(FileSystem& fs, const std::string& near) : fs_(fs) {
  remove_stale_temporaries(fs_, near);
  for (unsigned attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
    std::string path = path_beside(fs_, near);
    if (unfinished().create_folder(fs_, path)) path_ = std::move(path);
  }
}

ScratchFolder::~ScratchFolder() {
  if (!path_.empty()) unfinished().remove_folder(fs_, path_);
}

}  // namespace quillet::platform
