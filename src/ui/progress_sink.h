// Where a running job shows that it runs and how far it has come: the busy overlay laid over a
// page is one; anything else that shows a job's progress implements the same calls.
#pragma once

namespace quillet::ui {

class ProgressSink {
public:
  virtual ~ProgressSink() = default;
  // The job has begun, at 0 percent.
  virtual void show() const = 0;
  // Fraction done, 0 to 100; called only when it changes, from any thread.
  virtual void progress(int percent) const = 0;
  // The job has met a failure (a file it could not handle, say) and goes on or ends; at most once
  // a run. A sink with no way of showing it leaves it.
  virtual void failed() const {}
  // The job has ended, on whatever path.
  virtual void hide() const = 0;
};

}  // namespace quillet::ui
