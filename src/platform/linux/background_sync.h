// fdatasync of one file on a thread of its own, one at a time. A long output that is flushed when
// complete asks for one each time a piece of it has reached the device, so the device's own cache
// is emptied while the rest is made and the final flush finds little left.
#pragma once

#include <future>

namespace quillet::platform {

class BackgroundSync {
public:
  explicit BackgroundSync(int fd) : fd_(fd) {}
  // Waits for a sync that is still running: the descriptor must outlive it.
  ~BackgroundSync() { (void)wait(); }
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Starts a sync unless one is still running, or no thread can be had.
  void start();
  // Waits for the running sync; false when any sync so far failed. The system reports a write
  // error to one sync only, so a failure seen here must fail the final flush too.
  [[nodiscard]] bool wait();

private:
  int fd_;
  std::future<bool> running_;
  bool failed_ = false;
};

}  // namespace quillet::platform
