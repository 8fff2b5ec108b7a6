/*
 * Starts the flush callback on an async thread once least_bytes have been written since the last
 * start, and folds each finished flush's result into a sticky failed_ flag that wait reports.
 */
#include "platform/background_flush.h"

#include <system_error>

namespace quillet::platform {

void BackgroundFlush::start(std::int64_t end) {
  // For example, with started_at_ at 0, an end of 3 MiB returns here because 3 MiB is less than 4
  // MiB.
  if (end - started_at_ < least_bytes) return;
  if (running_.valid() && running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // Collects the finished flush's result first, so after any failure no further flush starts.
  if (!wait()) return;
  try {
    running_ = std::async(std::launch::async, flush_);
    started_at_ = end;
  } catch (const std::system_error&) {
    // No thread: the final flush does all of it.
  }
}

bool BackgroundFlush::wait() {
  if (running_.valid() && !running_.get()) failed_ = true;
  return !failed_;
}

}  // namespace quillet::platform
