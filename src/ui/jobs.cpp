#include "ui/jobs.h"

#include <memory>
#include <system_error>
#include <thread>

namespace quillet::ui {

bool ThreadJobLauncher::launch(std::function<void()> routine) {
  try {
    std::thread([routine = std::move(routine)] {
      try {
        routine();
      } catch (...) {
        // A job reports its own failures; nothing may end the process from a worker thread.
      }
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

JobScope::JobScope(std::initializer_list<Control*> buttons, const ProgressSink* sink) : buttons_(buttons), sink_(sink) {
  for (Control* b : buttons_) b->set_enabled(false);
  if (sink_) sink_->show();
}

JobScope::~JobScope() {
  if (sink_) sink_->hide();
  for (Control* b : buttons_) b->set_enabled(true);
  // Only now may the job start again: a start in between would see its buttons enabled under it.
  if (running_) running_->store(false);
}

void JobScope::progress(int percent) {
  if (shown_.exchange(percent) == percent) return;
  if (sink_) sink_->progress(percent);
}

void JobScope::progress(std::int64_t done, std::int64_t total) {
  progress(total > 0 ? static_cast<int>(done * 100 / total) : 0);
}

void JobScope::failed() {
  if (!failed_.exchange(true) && sink_) sink_->failed();
}

Job::Start Job::start(std::initializer_list<Control*> buttons, std::function<void(JobScope&)> routine) {
  if (running_.exchange(true)) return Start::busy;
  // The run lets go of the guard when the worker is done with it; a launch that fails drops the
  // worker's share at once, and the guard goes with the last share.
  auto scope = std::make_shared<JobScope>(buttons, sink_);
  scope->running_ = &running_;
  const bool launched = launcher_.launch([scope, routine = std::move(routine)]() mutable {
    routine(*scope);
    scope.reset();
  });
  scope.reset();
  return launched ? Start::started : Start::not_started;
}

}  // namespace quillet::ui
