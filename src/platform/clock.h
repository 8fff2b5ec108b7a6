// The local wall-clock time.
#pragma once

#include <string>

namespace quillet::platform {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

class Clock {
public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual LocalTime now() = 0;
};

// The date as year, month and day in decimal without leading zeros, each followed by its sign:
// 2017年3月5日 (GBK).
[[nodiscard]] std::string date_text(const LocalTime& time);

// Milliseconds on a clock that only goes forward (not the wall clock), for measuring intervals.
[[nodiscard]] long long steady_milliseconds();

// Blocks the calling thread for about the given time.
void pause_milliseconds(int milliseconds);

}  // namespace quillet::platform
