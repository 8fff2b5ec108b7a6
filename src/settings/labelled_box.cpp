/*
 * Pairs a check box with no caption with a label beside it that also toggles the box.
 */
#include "settings/labelled_box.h"

namespace quillet::settings {

ui::Control& add_labelled_box(ui::Container& page, std::string_view caption, ui::Rect box, int label_width,
                              std::string_view name, ui::Handler on_change) {
  ui::Control& made = page.add(ui::control_spec(ui::Kind::check_box, "", box, name));
  made.on_click([on_change] {
    if (on_change) on_change();
  });
  // The label sits 2 pixels right of the box, 1 higher and 2 taller: a box at {16, 28, 17, 20}
  // gives {35, 27, label_width, 22}.
  const ui::Rect label_at{box.left + box.width + 2, box.top - 1, label_width, box.height + 2};
  page.add(ui::control_spec(ui::Kind::label, caption, label_at)).on_click([&made, on_change] {
    // A label click flips the box here; the box's own click handler does not flip it.
    made.set_checked(!made.checked());
    if (on_change) on_change();
  });
  return made;
}

}  // namespace quillet::settings
