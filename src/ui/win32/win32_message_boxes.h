// MessageBoxW with the owner a standard box has in each place. Shown from the window's thread (a
// click handler's message, a question) it belongs to the active window there and is modal to it.
// Shown from a job's worker thread it has no owner: it blocks only that thread, the windows stay
// usable, and it is kept above every window.
#pragma once

#include "ui/message_boxes.h"

namespace quillet::ui::win32 {

class Win32MessageBoxes final : public MessageBoxes {
public:
  Answer show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) override;
};

}  // namespace quillet::ui::win32
