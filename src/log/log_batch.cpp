/*
 * Gathers dated lines and hands them to ActivityLog::insert_log_lines in a single call, timing
 * each write to space out the next.
 */
#include "log/log_batch.h"

#include <algorithm>

namespace quillet::log {

LogBatch::LogBatch(ActivityLog& log, Now now) : log_(log), now_(std::move(now)), last_write_(now_()) {}

LogBatch::~LogBatch() { write(); }

void LogBatch::add(const ObjectLine& line, std::string_view object) {
  gathered_.push_back(log_.log_line(line.category, object, line.result));
}

void LogBatch::file_done() {
  // A write that took 200 ms puts off the next one until 1800 ms after it ended.
  if (now_() - last_write_ >= std::max(write_interval_ms, 9 * last_cost_)) write();
}

void LogBatch::write() {
  const long long start = now_();
  if (!gathered_.empty()) {
    std::string lines;
    // Reversed, so the newest gathered line lands on top.
    for (auto line = gathered_.rbegin(); line != gathered_.rend(); ++line) lines += *line;
    log_.insert_log_lines(lines);
    gathered_.clear();
  }
  last_write_ = now_();
  last_cost_ = last_write_ - start;
}

}  // namespace quillet::log
