// A file's flush to its storage device on a thread of its own, one at a time. A long output that
// is flushed when complete asks for one as each piece of it is written, so the device's own cache
// is emptied while the rest is made and the final flush finds little left.
#pragma once

#include <cstdint>
#include <functional>
#include <future>

namespace quillet::platform {

class BackgroundFlush {
public:
  // flush writes the file out to the device; false on failure.
  explicit BackgroundFlush(std::function<bool()> flush) : flush_(std::move(flush)) {}
  // Waits for a flush that is still running: the file must outlive it.
  ~BackgroundFlush() { (void)wait(); }
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // The bytes written since the last flush started before another starts, so that small pieces
  // do not each cost a flush of their own.
  static constexpr std::int64_t least_bytes = std::int64_t{4} << 20;

  // The file has been written up to end: starts a flush unless one is still running, fewer than
  // least_bytes were written since the last one started, or no thread can be had.
  void start(std::int64_t end);
  // Waits for the running flush; false when any flush so far failed. A system reports a write
  // error to one flush only, so a failure seen here must fail the file's final flush too.
  [[nodiscard]] bool wait();

private:
  std::function<bool()> flush_;
  std::future<bool> running_;
  std::int64_t started_at_ = 0;  // the end given when the last flush started
  bool failed_ = false;
};

}  // namespace quillet::platform
