// The message box that tells the user why a file action failed.
#pragma once

#include "format/file_actions.h"
#include "ui/message_boxes.h"

#include <optional>

namespace quillet::pages {

// The one box for failure; nullopt for a failure that the row's status alone tells.
[[nodiscard]] std::optional<ui::Message> failure_message(const format::FileActionFailure& failure);

}  // namespace quillet::pages
