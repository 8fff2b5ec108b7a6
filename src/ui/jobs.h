// Background jobs: the launcher and the guard that every job runs under. Pages start their long
// work through a JobLauncher and hold a JobScope for the whole run.
#pragma once

#include "ui/widgets.h"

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

// The "please wait" panel laid over a page while a job runs, with a progress bar at its foot.
struct BusyOverlay {
  ui::Control* panel = nullptr;
  ui::Control* bar = nullptr;

  void show() const;
  void hide() const;
  // Fraction done, 0 to 100.
  void progress(int percent) const;
};

// Held by a job for its whole run: disables the job's buttons and shows its overlay, and on every
// way out (including validation failures and early returns) hides the overlay and enables the
// buttons again.
class JobScope {
public:
  JobScope(std::initializer_list<ui::Control*> buttons, const BusyOverlay* overlay = nullptr);
  ~JobScope();
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

  void progress(int percent) const;

private:
  std::vector<ui::Control*> buttons_;
  const BusyOverlay* overlay_;
};

}  // namespace quillet::ui
