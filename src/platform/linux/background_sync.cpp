#include "platform/linux/background_sync.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillet::platform {

void BackgroundSync::start() {
  if (running_.valid() && running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  if (!wait()) return;
  try {
    // EINVAL: a file that cannot be synced, such as a pipe; nothing was lost.
    running_ = std::async(std::launch::async, [fd = fd_] { return ::fdatasync(fd) == 0 || errno == EINVAL; });
  } catch (const std::system_error&) {
    // No thread: the final flush does all of it.
  }
}

bool BackgroundSync::wait() {
  if (running_.valid() && !running_.get()) failed_ = true;
  return !failed_;
}

}  // namespace quillet::platform
