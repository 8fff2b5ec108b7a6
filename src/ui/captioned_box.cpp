/*
 * Adds the box, then a label tied to it through captions. A click on either runs on_change. The
 * label first changes the box itself: it toggles a check box and always selects an option button.
 */
#include "ui/captioned_box.h"

namespace quillet::ui {

Control& add_captioned_box(Container& page, const CaptionedBox& captioned, Handler on_change) {
  Control& box = page.add(control_spec(captioned.kind, captioned.box_caption, captioned.box, captioned.name));
  box.on_click([on_change] {
    if (on_change) on_change();
  });
  const bool toggles = captioned.kind == Kind::check_box;
  ControlSpec label = control_spec(Kind::label, captioned.caption, captioned.label);
  label.captions = &box;
  page.add(label).on_click([&box, on_change, toggles] {
    box.set_checked(toggles ? !box.checked() : true);
    if (on_change) on_change();
  });
  return box;
}

}  // namespace quillet::ui
