// Background jobs: the launcher, the guard that every job runs under and the one way a page starts
// a job. A page keeps a Job for each job it can run and starts it with Job::start.
#pragma once

#include "ui/busy_overlay.h"
#include "ui/progress_sink.h"
#include "ui/widgets.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace quillet::ui {

class JobLauncher {
public:
  virtual ~JobLauncher() = default;
  // Starts routine on a new worker thread; false when the thread could not be created.
  [[nodiscard]] virtual bool launch(std::function<void()> routine) = 0;
};

// A detached worker thread per job.
class ThreadJobLauncher final : public JobLauncher {
public:
  bool launch(std::function<void()> routine) override;
};

// Runs the job to completion inside launch(): tests see its whole effect after the click.
class InlineJobLauncher final : public JobLauncher {
public:
  bool launch(std::function<void()> routine) override {
    routine();
    return true;
  }
};

// Held for a job's whole run: disables the job's buttons and shows its progress sink, and on every
// way out (including validation failures and early returns) hides the sink and enables the
// buttons again.
class JobScope {
public:
  JobScope(std::initializer_list<Control*> buttons, const ProgressSink* sink = nullptr);
  ~JobScope();
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

  // Fraction done, 0 to 100; the sink hears of it only when it changes. May be called from any thread.
  void progress(int percent);
  // The same as done units of work out of total (bytes, say); 0 while the total is unknown.
  void progress(std::int64_t done, std::int64_t total);
  // The job has met a failure it tells the user of; the sink shows it until the job ends. May be
  // called from any thread, as often as failures come.
  void failed();

private:
  friend class Job;

  std::vector<Control*> buttons_;
  const ProgressSink* sink_;
  std::atomic<int> shown_{0};
  std::atomic<bool> failed_{false};
  std::atomic<bool>* running_ = nullptr;  // of the Job that started this run, cleared last
};

// One job of a page, with the sink that shows it, and whether it runs now.
class Job {
public:
  enum class Start {
    started,
    busy,         // the job runs already: nothing was started
    not_started,  // no worker thread could be made: the buttons are back and the sink hidden
  };

  explicit Job(JobLauncher& launcher, const ProgressSink* sink = nullptr) : launcher_(launcher), sink_(sink) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Takes the guard on the calling thread (buttons off, sink shown), then runs routine on a worker
  // thread under it. A start while the job runs is refused before any thread starts, so a second
  // click that arrives before the worker has begun starts nothing.
  Start start(std::initializer_list<Control*> buttons, std::function<void(JobScope&)> routine);

private:
  JobLauncher& launcher_;
  const ProgressSink* sink_;
  std::atomic<bool> running_{false};
};

}  // namespace quillet::ui
