// A password box, the box that repeats it and the check box that shows both in plain: the same
// three on every page that asks for a password twice.
#pragma once

#include "ui/widgets.h"

namespace quillet::ui {

struct PasswordBoxes {
  Control* password = nullptr;
  Control* repeat = nullptr;
  Control* show = nullptr;  // "显示密码"

  // Masks both boxes, or shows them in plain while the show box is ticked; the show box's click.
  void follow_show_box() const;
};

}  // namespace quillet::ui
