#include "ui/busy_overlay.h"

namespace quillet::ui {

void BusyOverlay::show() const {
  if (panel) panel->set_visible(true);
  if (bar) {
    bar->set_progress(0);
    bar->set_visible(true);  // after the panel, so it is drawn above it
  }
}

void BusyOverlay::progress(int percent) const {
  if (bar) bar->set_progress(percent);
}

void BusyOverlay::hide() const {
  if (panel) panel->set_visible(false);
  if (bar) bar->set_visible(false);
}

}  // namespace quillet::ui
