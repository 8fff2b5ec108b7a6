#include "ui/jobs.h"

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

void BusyOverlay::show() const {
  if (panel) panel->set_visible(true);
  if (bar) {
    bar->set_progress(0);
    bar->set_visible(true);  // after the panel, so it is drawn above it
  }
}

void BusyOverlay::hide() const {
  if (panel) panel->set_visible(false);
  if (bar) bar->set_visible(false);
}

void BusyOverlay::progress(int percent) const {
  if (bar) bar->set_progress(percent);
}

JobScope::JobScope(std::initializer_list<ui::Control*> buttons, const BusyOverlay* overlay)
    : buttons_(buttons), overlay_(overlay) {
  for (ui::Control* b : buttons_) b->set_enabled(false);
  if (overlay_) overlay_->show();
}

JobScope::~JobScope() {
  if (overlay_) overlay_->hide();
  for (ui::Control* b : buttons_) b->set_enabled(true);
}

void JobScope::progress(int percent) const {
  if (overlay_) overlay_->progress(percent);
}

}  // namespace quillet::ui
