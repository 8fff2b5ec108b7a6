// The program's button on the task bar, where the progress of its jobs shows while its window is
// minimized or covered.
#pragma once

#include <cstdint>

namespace quillet::ui {

enum class TaskbarState {
  none,    // no job runs: the button shows no progress
  normal,  // jobs run, all well so far
  error,   // a running job has met a failure
};

struct TaskbarShown {
  TaskbarState state = TaskbarState::none;
  int percent = 0;  // 0 to 100; not shown with TaskbarState::none
  friend bool operator==(const TaskbarShown&, const TaskbarShown&) = default;
};

class TaskbarButton {
public:
  virtual ~TaskbarButton() = default;
  // May be called from any thread. Every call carries a higher sequence than the one before it; a
  // call that arrives after one with a higher sequence is stale and is dropped.
  virtual void show(TaskbarShown shown, std::uint64_t sequence) = 0;
};

}  // namespace quillet::ui
