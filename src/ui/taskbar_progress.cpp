/*
 * Each sink forwards a call to its inner sink, then to change(). That method updates the sink's
 * entry under the mutex and sends the button the combined state when it differs from the last one
 * sent.
 */
#include "ui/taskbar_progress.h"

namespace quillet::ui {

void TaskbarProgress::Sink::show() const {
  inner_.show();
  taskbar_.change(this, Change::start);
}

void TaskbarProgress::Sink::progress(int percent) const {
  inner_.progress(percent);
  taskbar_.change(this, Change::progress, percent);
}

void TaskbarProgress::Sink::failed() const {
  inner_.failed();
  taskbar_.change(this, Change::fail);
}

void TaskbarProgress::Sink::hide() const {
  inner_.hide();
  taskbar_.change(this, Change::end);
}

void TaskbarProgress::change(const Sink* job, Change change, int percent) {
  TaskbarShown now;
  std::uint64_t sequence = 0;
  {
    const std::lock_guard lock(mutex_);
    switch (change) {
      case Change::start: running_[job] = {}; break;
      case Change::progress:
        // A progress or failure from a sink that has not started, or has already ended, is ignored
        // and creates no entry.
        if (auto it = running_.find(job); it != running_.end()) it->second.percent = percent;
        break;
      case Change::fail:
        if (auto it = running_.find(job); it != running_.end()) it->second.failed = true;
        break;
      case Change::end: running_.erase(job); break;
    }
    if (!running_.empty()) {
      int sum = 0;
      now.state = TaskbarState::normal;
      for (const auto& [_, run] : running_) {
        sum += run.percent;
        if (run.failed) now.state = TaskbarState::error;
      }
      // The mean is an integer: jobs at 30 and 45 show 37.
      now.percent = sum / static_cast<int>(running_.size());
    }
    if (now == shown_) return;
    shown_ = now;
    // The sequence is numbered under the lock, so the button can drop a call that overtakes a
    // later one.
    sequence = ++sequence_;
  }
  // Outside the lock: the button may wait for the window's thread, which may be starting a job.
  button_.show(now, sequence);
}

}  // namespace quillet::ui
