// An output that replaces its target only when complete.
//
// The data go to a temporary file in the target's folder (FileSystem::create_temporary), which has
// no name there while it is written where the system allows it and goes away with the process,
// however that ends; commit() gives it the target's place. If commit() is never reached (any
// failure path), the temporary file goes and a file already at the target is left as it was. A
// target that is a symbolic link stays one: the file it points to is replaced.
//
// A file already at the target is first retired (FileSystem::retire) unless the output is made
// with Existing::replace, or the file is one of the process's own temporary or scratch files: a
// job replaces the user's files without a question, so on Windows the replaced file goes to the
// Recycle Bin, and on Linux it is replaced only where replacing was allowed. When it cannot be
// retired, the commit fails, target_kept() says so, and the file stays.
//
// Temporary and scratch files are named "~" + the start of the target's name + "." + the id of
// the process that made them + "-" + a number + ".part". Those of a process that has ended
// (killed, say) are removed from a folder when an output or scratch file is next made there. A
// user's file that has to step aside for a moment takes such a name ending in ".old" instead,
// which is never removed as a leftover.
#pragma once

#include "platform/files.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace quillet::platform {

// Removes the temporary files of every output that has not been committed yet, and then the
// scratch folders, for a process that ends while a job is still writing; none of the outputs can
// be committed afterwards. Files still held open go when their last handle closes.
// When given, end_process runs before any other output can be started or committed, so nothing
// unfinished is left behind when it ends the process (from any thread, a signal's included).
void remove_unfinished_outputs(const std::function<void()>& end_process = {});

class OutputFile {
public:
  // Opens the temporary file; ok() tells whether that worked.
  OutputFile(FileSystem& fs, const std::string& target, Existing existing = Existing::retire);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  [[nodiscard]] bool ok() const { return file_ != nullptr; }
  [[nodiscard]] File& file() { return *file_; }
  // Flushes to the storage device (unless told to leave the data in the system's cache, for an
  // output that can be made again from what it was made of), and gives the temporary file the
  // target's place. False leaves the target untouched.
  enum class Flush { to_device, cache_only };
  [[nodiscard]] bool commit(Flush flush = Flush::to_device);
  // Flushes as commit does and closes the temporary file, which waits, unfinished and under a
  // name of its own, for commit or commit_together. False (the temporary file removed) when the
  // flush fails.
  [[nodiscard]] bool close(Flush flush = Flush::to_device);
  // Whether the last commit (or commit_together, for the output it names) failed because the file
  // at the target could not be retired; that file is then as it was.
  [[nodiscard]] bool target_kept() const { return target_kept_; }

private:
  friend std::optional<std::size_t> commit_together(std::span<OutputFile* const> outputs);

  FileSystem& fs_;
  std::string target_;
  Existing existing_;
  std::string temporary_;  // the name the temporary file has, or takes when it is closed
  std::unique_ptr<TemporaryFile> file_;
  bool closed_ = false;
  bool committed_ = false;
  bool target_kept_ = false;
};

// Moves closed outputs (of one file system) over their targets all together; nullopt when all took
// their places. Every existing target is checked, and retired where its output says so, before
// any output takes its place. When one cannot take its place (its target is a folder or
// read-only, say, or cannot be retired: then its target_kept() is true), the targets replaced
// before it get their old files back (those retired stay where retiring put them), every
// temporary file is removed, and the result is the index of that one.
[[nodiscard]] std::optional<std::size_t> commit_together(std::span<OutputFile* const> outputs);

// A file of a job's own for the data between two of its steps: made empty under a fresh name in
// the folder of near (named after it), used by its path, and removed with whatever it then holds
// when the object goes, or by remove_unfinished_outputs when the process ends first. An output
// whose target is a scratch file replaces it outright.
class ScratchFile {
public:
  ScratchFile(FileSystem& fs, const std::string& near);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  [[nodiscard]] bool ok() const { return !path_.empty(); }
  [[nodiscard]] const std::string& path() const { return path_; }
  // Moves the file over target (in the same volume), retiring a file there first, and keeps it.
  // When that fails, the file is removed and target left as it was. Either way the object is spent.
  [[nodiscard]] bool move_to(const std::string& target);
  // Whether move_to (or move_together, for the file it names) failed because the file at its
  // target could not be retired.
  [[nodiscard]] bool target_kept() const { return target_kept_; }

private:
  friend std::optional<std::size_t> move_together(std::span<const std::pair<ScratchFile*, std::string>> moves);

  FileSystem& fs_;
  std::string path_;
  bool target_kept_ = false;
};

// Moves scratch files (of one file system) over their targets all together, as commit_together
// moves outputs (retiring the files there first): nullopt when all took their places, else the
// index of the one that could not, with every target as it was and every scratch file removed.
// Each scratch file is spent, but when one was spent already or is of another file system: its
// index comes back at once, and nothing is moved.
[[nodiscard]] std::optional<std::size_t> move_together(std::span<const std::pair<ScratchFile*, std::string>> moves);

// A folder of a job's own for scratch files: made under a fresh name in the folder of near (named
// after it), and removed when the object goes, or by remove_unfinished_outputs when the process
// ends first, once it is empty: the scratch files in it go before it, with their own objects or
// with the process.
class ScratchFolder {
public:
  ScratchFolder(FileSystem& fs, const std::string& near);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] bool ok() const { return !path_.empty(); }
  [[nodiscard]] const std::string& path() const { return path_; }

private:
  FileSystem& fs_;
  std::string path_;
};

}  // namespace quillet::platform
