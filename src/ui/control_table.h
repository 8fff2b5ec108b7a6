// A page's or a group's controls as one table: kind, caption, position and name of every control
// in the order they are made (which is also their tab order), and the role under which the page
// keeps the controls it works with afterwards. One builder makes every table.
#pragma once

#include "ui/widgets.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace quillet::ui {

// Roles are the values of a page's own unscoped enum, counted from 0; a row without one has none.
inline constexpr int no_role = -1;

struct ControlRow {
  Kind kind = Kind::label;
  std::string_view caption = {};
  Rect at = {};
  int role = no_role;
  std::string_view name = {};
  bool masked = false;  // edit boxes
  bool read_only = false;        // edit boxes (ControlSpec::read_only)
  bool digits = false;           // edit boxes (ControlSpec::digits)
  bool stored_as_typed = false;  // edit boxes (ControlSpec::stored_as_typed)
  // Check boxes and option buttons: where a label of their own carries the caption (see
  // captioned_box.h); the box then keeps box_caption, hidden under it. Empty: no label.
  Rect label = {};
  std::string_view box_caption = {};
  bool bold = false;
  bool centered = false;
  bool link = false;            // labels: reached and clicked from the keyboard too (ControlSpec::link)
  bool default_button = false;  // buttons: the one Enter presses on the page
  std::string_view tooltip = {};
  std::optional<Color> color = {};                  // labels: other than the usual text colour
  std::string_view picture = {};                    // pictures, and buttons drawn as one
  std::span<const std::string_view> items = {};     // combo boxes
};

// What a click on the control of a role runs: on_click of buttons, labels and pictures; for a box
// with a label of its own, a click on either (the box already changed).
struct RoleClick {
  int role = no_role;
  Handler handler;
};

// Makes the rows on page in order and connects the clicks; made[role] receives the control of each
// row that has a role.
void add_controls(Container& page, std::span<const ControlRow> rows, std::initializer_list<RoleClick> clicks,
                  std::span<Control*> made);

// The controls of the rows, indexed by role, for roles 0 to Roles - 1.
template <std::size_t Roles>
[[nodiscard]] std::array<Control*, Roles> build_controls(Container& page, std::span<const ControlRow> rows,
                                                         std::initializer_list<RoleClick> clicks = {}) {
  std::array<Control*, Roles> made{};
  add_controls(page, rows, clicks, made);
  return made;
}

}  // namespace quillet::ui
