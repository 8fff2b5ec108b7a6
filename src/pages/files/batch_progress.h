// How far the batch file job has come, measured in the bytes its steps have read against the
// bytes of the whole batch.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace quillet::pages {

class BatchProgress {
public:
  // total: the bytes of every file of the batch. show gets the whole percentage after every change
  // of the counts (the job's scope passes on only new ones).
  BatchProgress(std::int64_t total, std::function<void(int percent)> show);

  // A row of that many bytes begins; the rows before it are done.
  void start_row(std::int64_t bytes);
  // A step of the row begins (index of count steps), reading input of that many bytes.
  void start_step(int index, int count, std::int64_t input_bytes);
  // The running step has read that many more bytes. May be called from any thread.
  void read(std::int64_t bytes);

private:
  void update();

  std::mutex mutex_;
  std::int64_t total_;
  std::function<void(int)> show_;
  std::int64_t rows_done_ = 0;
  std::int64_t row_bytes_ = 0;
  int step_index_ = 0;
  int step_count_ = 1;
  std::int64_t step_input_ = 0;
  std::int64_t step_read_ = 0;
};

}  // namespace quillet::pages
