// An output that replaces its target only when complete.
//
// The data go to a fresh temporary file in the target's folder; commit() moves it over the
// target. If commit() is never reached (any failure path), the temporary file is closed and
// removed, and a file already at the target is left as it was. A target that is a symbolic link
// stays one: the file it points to is replaced.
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
// scratch folders, for a process that ends while a job is still writing. Files still held open go
// when their last handle closes.
// When given, end_process runs before any other output can be started or committed, so nothing
// unfinished is left behind when it ends the process (from any thread, a signal's included).
void remove_unfinished_outputs(const std::function<void()>& end_process = {});

class OutputFile {
public:
  // Opens the temporary file; ok() tells whether that worked.
  OutputFile(FileSystem& fs, const std::string& target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  [[nodiscard]] bool ok() const { return file_ != nullptr; }
  [[nodiscard]] File& file() { return *file_; }
  [[nodiscard]] const std::string& temporary_path() const { return temporary_; }
  // Flushes to the storage device (unless told to leave the data in the system's cache, for an
  // output that can be made again from what it was made of), closes and moves the temporary file
  // over the target. False leaves the target untouched.
  enum class Flush { to_device, cache_only };
  [[nodiscard]] bool commit(Flush flush = Flush::to_device);
  // Flushes as commit does and closes the temporary file, which waits, unfinished, for commit or
  // commit_together. False (the temporary file removed) when the flush fails.
  [[nodiscard]] bool close(Flush flush = Flush::to_device);

private:
  friend std::optional<std::size_t> commit_together(std::span<OutputFile* const> outputs);

  FileSystem& fs_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<File> file_;
  bool closed_ = false;
  bool committed_ = false;
};

// Moves closed outputs (of one file system) over their targets all together; nullopt when all took
// their places. When one cannot (its target is a folder or read-only, say), the targets replaced
// before it get their old files back, every temporary file is removed, and the result is the index
// of that one. Each existing target is moved aside before its output takes its place.
[[nodiscard]] std::optional<std::size_t> commit_together(std::span<OutputFile* const> outputs);

// A file of a job's own for the data between two of its steps: made empty under a fresh name in
// the folder of near (named after it), used by its path, and removed with whatever it then holds
// when the object goes, or by remove_unfinished_outputs when the process ends first.
class ScratchFile {
public:
  ScratchFile(FileSystem& fs, const std::string& near);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  [[nodiscard]] bool ok() const { return !path_.empty(); }
  [[nodiscard]] const std::string& path() const { return path_; }
  // Moves the file over target (in the same volume), replacing a file there, and keeps it. When
  // that fails, the file is removed and target left as it was. Either way the object is spent.
  [[nodiscard]] bool move_to(const std::string& target);

private:
  friend std::optional<std::size_t> move_together(std::span<const std::pair<ScratchFile*, std::string>> moves);

  FileSystem& fs_;
  std::string path_;
};

// Moves scratch files (of one file system) over their targets all together, as commit_together
// moves outputs: nullopt when all took their places, else the index of the one that could not,
// with every target as it was and every scratch file removed. Each scratch file is spent, but
// when one was spent already or is of another file system: its index comes back at once, and
// nothing is moved.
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
