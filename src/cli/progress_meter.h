// The progress of long work on standard error: bytes read of the input, its size, the rate and the
// time left, on one line redrawn in place. Shown only on a terminal, and only once the work has
// taken more than a second.
#pragma once

#include "cli/elapsed_time.h"
#include "platform/read_counting_file_system.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

namespace quillet::cli {

class ProgressMeter {
public:
  // files: what the work reads through; err: the terminal; shown: whether to show anything.
  ProgressMeter(platform::FileSystem& files, std::ostream& err, bool shown);
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // The file system to give the work: reads of the input named by start() are counted.
  [[nodiscard]] platform::FileSystem& files() { return counting_; }
  // A step that reads input begins.
  void start(const std::string& input);
  // Work that counts its own bytes: done of total so far (start() not needed).
  void show(std::int64_t done, std::int64_t total);
  // The work is over: the line goes.
  void finish();

  // The line for done bytes of total after seconds ("" when nothing is known yet).
  [[nodiscard]] static std::string line(std::int64_t done, std::optional<std::int64_t> total, double seconds);

private:
  void add(std::int64_t bytes);
  void draw();  // with mutex_ held

  platform::ReadCountingFileSystem counting_;
  std::ostream& err_;
  bool shown_;
  std::mutex mutex_;
  std::string input_;
  std::optional<std::int64_t> total_;
  std::int64_t done_ = 0;
  ElapsedTime started_;
  double drawn_at_ = 0;
  bool drawn_ = false;
};

}  // namespace quillet::cli
