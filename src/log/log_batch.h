// The lines of a job that logs many files, gathered and put on top of the log together: a log of
// any size is then copied about once a second while the job runs, not once per line. The log
// keeps its shape (newest line first); a job that is killed loses at most its last second of lines.
#pragma once

#include "log/activity_log.h"
#include "log/log_lines.h"
#include "platform/clock.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::log {

class LogBatch {
public:
  using Now = std::function<long long()>;  // milliseconds
  static constexpr long long write_interval_ms = 1000;

  explicit LogBatch(ActivityLog& log, Now now = platform::steady_milliseconds);
  ~LogBatch();  // writes what is still gathered
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;

  // Gathers a line dated now.
  void add(const ObjectLine& line, std::string_view object);

  // The end of one file's work: the gathered lines go into the log if the last write is at least
  // write_interval_ms ago.
  void file_done();

  // Writes the gathered lines now.
  void write();

private:
  ActivityLog& log_;
  Now now_;
  std::vector<std::string> gathered_;  // oldest first
  long long last_write_;
};

}  // namespace quillet::log
