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
#include <string>

namespace quillet::platform {

// Removes the temporary files of every output that has not been committed yet, for a process that
// ends while a job is still writing. Files still held open go when their last handle closes.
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
  // Flushes, closes and moves the temporary file over the target. False leaves the target untouched.
  [[nodiscard]] bool commit();

private:
  FileSystem& fs_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<File> file_;
  bool committed_ = false;
};

}  // namespace quillet::platform
