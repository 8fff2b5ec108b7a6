/*
 * Ties the masking of both password boxes to the show box's tick.
 */
#include "ui/password_boxes.h"

namespace quillet::ui {

void PasswordBoxes::follow_show_box() const {
  const bool masked = !show->checked();
  password->set_masked(masked);
  repeat->set_masked(masked);
}

}  // namespace quillet::ui
