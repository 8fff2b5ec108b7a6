// A clock that shows whatever time the test sets.
#pragma once

#include "platform/clock.h"

namespace quillet::platform {

class FakeClock final : public Clock {
public:
  LocalTime now() override { return time; }
  LocalTime time{2016, 11, 28, 9, 30, 0};
};

}  // namespace quillet::platform
