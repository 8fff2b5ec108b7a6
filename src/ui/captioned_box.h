// A check box or option button whose caption is a label of its own beside it (the box's caption
// would not show on the dark background): a click on the label works as a click on the box, and
// the label shows the box's keyboard focus.
#pragma once

#include "ui/widgets.h"

#include <string_view>

namespace quillet::ui {

struct CaptionedBox {
  std::string_view caption;  // the label's text
  Rect box;                  // the box itself
  Rect label;                // the label; label_beside() gives the usual place
  std::string_view name = {};
  Kind kind = Kind::check_box;     // or Kind::option_button
  std::string_view box_caption = {};  // the box's own caption, hidden under the label
};

// The label on the same line, just right of the box, width wide.
[[nodiscard]] constexpr Rect label_beside(Rect box, int width) {
  return {box.left + box.width + 2, box.top - 1, width, box.height + 2};
}

// Adds the box, then its label. on_change runs after every click on either, with the box already
// changed: the label ticks or unticks a check box, and selects an option button.
Control& add_captioned_box(Container& page, const CaptionedBox& captioned, Handler on_change = {});

}  // namespace quillet::ui
