// The "please wait" panel laid over a page while a job runs, with a progress bar at its foot.
#pragma once

#include "ui/progress_sink.h"
#include "ui/widgets.h"

namespace quillet::ui {

class BusyOverlay final : public ProgressSink {
public:
  BusyOverlay() = default;
  BusyOverlay(Control* panel_control, Control* bar_control) : panel(panel_control), bar(bar_control) {}

  void show() const override;
  void progress(int percent) const override;
  void hide() const override;

  Control* panel = nullptr;
  Control* bar = nullptr;
};

}  // namespace quillet::ui
