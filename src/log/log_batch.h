// The lines of a job that logs many files, gathered and put on top of the log together: the log is
// then copied about once a second while the job runs, not once per line, and a job that is killed
// loses at most its last second of lines. The log keeps its shape (newest line first). A log so
// large that copying it takes more than a tenth of that second is written less often, so that
// copying it never takes more than about a tenth of the job's time.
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

  // The end of one file's work: the gathered lines go into the log if the last write ended at least
  // write_interval_ms ago, or nine times as long as it took if that is longer.
  void file_done();

  // Writes the gathered lines now.
  void write();

private:
  ActivityLog& log_;
  Now now_;
  std::vector<std::string> gathered_;  // oldest first
  long long last_write_;     // when the last write ended
  long long last_cost_ = 0;  // how long it took
};

}  // namespace quillet::log
