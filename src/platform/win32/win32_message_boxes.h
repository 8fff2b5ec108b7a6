// MessageBoxW without an owner window: shown from a worker thread it blocks only that thread.
#pragma once

#include "platform/message_boxes.h"

namespace quillet::platform::win32 {

class Win32MessageBoxes final : public MessageBoxes {
public:
  Answer show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) override;
};

}  // namespace quillet::platform::win32
