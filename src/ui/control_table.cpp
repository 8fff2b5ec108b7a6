/*
 * Turns each table row into a control, in row order. Rows with a label width go through
 * add_captioned_box, and the others become a ControlSpec copied field by field. Each row's click
 * handler is looked up by its role, and the control is stored in made at that role.
 */
#include "ui/control_table.h"

#include "ui/captioned_box.h"

namespace quillet::ui {
namespace {

// Returns the first handler listed for the role, or none. A row without a role never gets one,
// even if a click names no_role.
Handler click_of(int role, std::initializer_list<RoleClick> clicks) {
  if (role == no_role) return {};
  for (const RoleClick& click : clicks) {
    if (click.role == role) return click.handler;
  }
  return {};
}

Control& add_row(Container& page, const ControlRow& row, Handler on_click) {
  if (row.label.width > 0) {
    return add_captioned_box(page, {row.caption, row.at, row.label, row.name, row.kind, row.box_caption},
                             std::move(on_click));
  }
  ControlSpec spec = control_spec(row.kind, row.caption, row.at, row.name);
  spec.masked = row.masked;
  spec.read_only = row.read_only;
  spec.digits = row.digits;
  spec.stored_as_typed = row.stored_as_typed;
  spec.bold = row.bold;
  spec.centered = row.centered;
  spec.link = row.link;
  spec.default_button = row.default_button;
  spec.tooltip = row.tooltip;
  if (row.color) spec.color = *row.color;
  spec.picture = row.picture;
  spec.items.assign(row.items.begin(), row.items.end());
  Control& control = page.add(spec);
  // An empty handler is not attached.
  if (on_click) control.on_click(std::move(on_click));
  return control;
}

}  // namespace

void add_controls(Container& page, std::span<const ControlRow> rows, std::initializer_list<RoleClick> clicks,
                  std::span<Control*> made) {
  for (const ControlRow& row : rows) {
    Control& control = add_row(page, row, click_of(row.role, clicks));
    // made must have room for every role in the rows; a role repeated in the table keeps its last
    // control.
    if (row.role != no_role) made[static_cast<std::size_t>(row.role)] = &control;
  }
}

}  // namespace quillet::ui
