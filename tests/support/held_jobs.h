// A job launcher a test steers: it runs each job inside launch() as the inline one does, holds the
// jobs it is given for later (a worker that has not begun yet), or refuses to start them.
#pragma once

#include "ui/jobs.h"

#include <functional>
#include <utility>
#include <vector>

namespace quillet::test_support {

class HeldJobLauncher final : public ui::JobLauncher {
public:
  enum class Mode { run, hold, refuse };

  bool launch(std::function<void()> routine) override {
    ++launches;
    switch (mode) {
      case Mode::run: routine(); return true;
      case Mode::hold: held.push_back(std::move(routine)); return true;
      case Mode::refuse: return false;
    }
    return false;
  }
  // Runs the held jobs, oldest first.
  void run_held() {
    auto jobs = std::exchange(held, {});
    for (auto& job : jobs) job();
  }

  Mode mode = Mode::run;
  int launches = 0;
  std::vector<std::function<void()>> held;
};

}  // namespace quillet::test_support
