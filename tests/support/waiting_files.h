// A file system where opening one file waits, a few seconds at most, until another has been opened.
// Work that reaches the second file only after it is done with the first waits the whole time,
// and waited_in_vain() then says so: a test sees whether two files are worked on at once.
#pragma once

#include "platform/forwarding_file_system.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace quillet::test_support {

class WaitingFiles final : public platform::ForwardingFileSystem {
public:
  // Opening waiter waits until awaited has been opened.
  WaitingFiles(platform::FileSystem& inner, std::string waiter, std::string awaited)
      : ForwardingFileSystem(inner), waiter_(std::move(waiter)), awaited_(std::move(awaited)) {}

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    if (path == awaited_) {
      const std::lock_guard lock(mutex_);
      awaited_opened_ = true;
      opened_.notify_all();
    } else if (path == waiter_) {
      std::unique_lock lock(mutex_);
      if (!opened_.wait_for(lock, std::chrono::seconds(5), [this] { return awaited_opened_; })) in_vain_ = true;
    }
    return ForwardingFileSystem::open(path, mode);
  }

  [[nodiscard]] bool waited_in_vain() const {
    const std::lock_guard lock(mutex_);
    return in_vain_;
  }

private:
  std::string waiter_;
  std::string awaited_;
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool awaited_opened_ = false;
  bool in_vain_ = false;
};

}  // namespace quillet::test_support
