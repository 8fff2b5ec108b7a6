// The local time from GetLocalTime.
#pragma once

#include "platform/clock.h"

namespace quillet::platform::win32 {

class Win32Clock final : public Clock {
public:
  LocalTime now() override;
};

}  // namespace quillet::platform::win32
