/*
 * Turns byte counts into the job's percentage. start_row closes the previous row by adding its
 * bytes to rows_done_, start_step splits the current row into equal steps, and read advances the
 * running step. Each of these recomputes under the mutex and hands the result to show.
 */
#include "pages/files/batch_progress.h"

#include <algorithm>

namespace quillet::pages {
BatchProgress::BatchProgress(std::int64_t total, std::function<void(int)> show)
    : total_(std::max<std::int64_t>(total, 0)), show_(std::move(show)) {
  update();
}

void BatchProgress::start_row(std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  rows_done_ += row_bytes_;
  row_bytes_ = std::max<std::int64_t>(bytes, 0);
  step_index_ = 0;
  step_count_ = 1;
  step_input_ = 0;
  step_read_ = 0;
  update();
}

void BatchProgress::start_step(int index, int count, std::int64_t input_bytes) {
  std::lock_guard lock(mutex_);
  step_count_ = std::max(count, 1);
  step_index_ = std::clamp(index, 0, step_count_ - 1);
  step_input_ = std::max<std::int64_t>(input_bytes, 0);
  step_read_ = 0;
  update();
}

void BatchProgress::read(std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  step_read_ += bytes;
  update();
}

void BatchProgress::update() {
  if (!show_) return;
  const double step_done = step_input_ > 0 ? std::min(1.0, static_cast<double>(step_read_) / static_cast<double>(step_input_)) : 0.0;
  const double row_done = (step_index_ + step_done) / step_count_;
  // For example, take a total of 1000 bytes with 400 done and a current row of 200 bytes, in step
  // 1 of 2 and half read. row_done is (1 + 0.5) / 2 = 0.75, and done is (400 + 0.75 × 200) / 1000
  // = 0.55, so show gets 55.
  const double done = total_ > 0 ? (static_cast<double>(rows_done_) + row_done * static_cast<double>(row_bytes_)) /
                                       static_cast<double>(total_)
                                 : 0.0;
  show_(std::clamp(static_cast<int>(done * 100), 0, 100));
}

}  // namespace quillet::pages
