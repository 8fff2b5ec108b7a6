/*
 * Adds a box control and its caption label to a page. Clicking the label acts on the box: a check
 * box flips, and any other kind is set checked. on_change runs after either click.
 */
#include "platform/captioned_box.h"

namespace quillet::ui {

Control& add_captioned_box(Container& page, const CaptionedBox& spec, Handler on_change) {
  Control& box = page.add(control_spec(spec.kind, spec.box_caption, spec.box, spec.name));
  box.on_click([on_change] {
    if (on_change) on_change();
  });
  const bool toggles = spec.kind == Kind::check_box;
  // box is captured by reference.
  page.add(control_spec(Kind::label, spec.caption, spec.label)).on_click([&box, on_change, toggles] {
    box.set_checked(toggles ? !box.checked() : true);
    if (on_change) on_change();
  });
  return box;
}

}  // namespace quillet::ui
