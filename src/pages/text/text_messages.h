// The message box that tells the user why a text was not encrypted or decrypted.
#pragma once

#include "format/text_actions.h"
#include "ui/message_boxes.h"

#include <optional>

namespace quillet::pages {

// The one box for failure when encrypting (or else decrypting); nullopt for a text that decrypts
// to nothing, which leaves the editor as it was without a word.
[[nodiscard]] std::optional<ui::Message> text_failure_message(format::TextFailure failure, bool encrypting);

}  // namespace quillet::pages
