// A check box that shows no caption of its own: a label beside it carries the caption, and a
// click on the box or on the label changes the box.
#pragma once

#include "platform/widgets.h"

#include <string_view>

namespace quillet::settings {

// box: where the box itself sits; the label follows it on the same line, label_width wide.
// on_change runs after every change the user makes, with the box already changed.
ui::Control& add_labelled_box(ui::Container& page, std::string_view caption, ui::Rect box, int label_width,
                              std::string_view name, ui::Handler on_change = {});

}  // namespace quillet::settings
