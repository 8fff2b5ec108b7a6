// Jobs on real worker threads, as in the program, that a test can wait for.
#pragma once

#include "ui/jobs.h"

#include <mutex>
#include <thread>
#include <vector>

namespace quillet::test_support {

class JoinableJobLauncher final : public ui::JobLauncher {
public:
  ~JoinableJobLauncher() override { join_all(); }
  bool launch(std::function<void()> routine) override {
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(routine));
    return true;
  }
  // Waits until every job started so far has ended.
  void join_all() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }

private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace quillet::test_support
