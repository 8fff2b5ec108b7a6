// Layouts are written for 96 dots per inch; a window shown at another resolution scales every
// position, size and font height by its own. Rectangles scale by their edges, so controls that
// touch or lie apart at 96 still do after rounding.
#pragma once

#include "ui/widgets.h"

#include <initializer_list>

namespace quillet::ui {

inline constexpr int base_dpi = 96;

// value * dpi / 96, rounded to the nearest pixel (halves away from zero).
[[nodiscard]] constexpr int scale(int value, int dpi) {
  const long long product = static_cast<long long>(value) * dpi;
  const long long half = base_dpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / base_dpi : -((-product + half) / base_dpi));
}

[[nodiscard]] constexpr Rect scale(Rect r, int dpi) {
  const int left = scale(r.left, dpi);
  const int top = scale(r.top, dpi);
  return {left, top, scale(r.left + r.width, dpi) - left, scale(r.top + r.height, dpi) - top};
}

// Of pictures stored at several scales (in percent, ascending), the one to draw at dpi: the
// smallest that is at least as large as needed, else the largest.
[[nodiscard]] constexpr int picture_scale_for(int dpi, std::initializer_list<int> scales) {
  int chosen = 0;
  for (const int percent : scales) {
    chosen = percent;
    if (percent * base_dpi >= dpi * 100) break;
  }
  return chosen;
}

}  // namespace quillet::ui
