// The jobs of a window shown together on its task bar button: while any runs, the button shows
// the mean of their percentages, in the error state once one of them has met a failure; when the
// last one ends, no progress at all.
#pragma once

#include "ui/progress_sink.h"
#include "ui/taskbar_button.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace quillet::ui {

class TaskbarProgress {
public:
  explicit TaskbarProgress(TaskbarButton& button) : button_(button) {}
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // The sink of one job: shows the job in inner (its busy overlay) and on the button.
  class Sink final : public ProgressSink {
  public:
    Sink(TaskbarProgress& taskbar, const ProgressSink& inner) : taskbar_(taskbar), inner_(inner) {}
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    void show() const override;
    void progress(int percent) const override;
    void failed() const override;
    void hide() const override;

  private:
    TaskbarProgress& taskbar_;
    const ProgressSink& inner_;
  };

private:
  struct Running {
    int percent = 0;
    bool failed = false;
  };
  enum class Change { start, progress, fail, end };
  void change(const Sink* job, Change change, int percent = 0);

  TaskbarButton& button_;
  std::mutex mutex_;
  std::map<const Sink*, Running> running_;
  TaskbarShown shown_;
  std::uint64_t sequence_ = 0;
};

}  // namespace quillet::ui
