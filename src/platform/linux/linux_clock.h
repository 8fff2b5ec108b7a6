// The local time from localtime_r.
#pragma once

#include "platform/clock.h"

namespace quillet::platform {

class LinuxClock final : public Clock {
public:
  LocalTime now() override;
};

}  // namespace quillet::platform
