// The warning shown when the user hands the program a name that GBK cannot hold.
#pragma once

#include "platform/unsupported_names.h"
#include "ui/message_boxes.h"

#include <string_view>

namespace quillet::ui {

// Tells the user when path stands for a name GBK cannot hold; true when it does and must not be used.
[[nodiscard]] inline bool refuse_unsupported_name(MessageBoxes& boxes, std::string_view path) {
  if (!platform::holds_unsupported_character(path)) return false;
  boxes.inform(platform::unsupported_name_message, Icon::warning);
  return true;
}

}  // namespace quillet::ui
