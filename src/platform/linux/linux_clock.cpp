/*
 * Reads the wall clock through time and localtime_r and the monotonic clock through clock_gettime,
 * and sleeps with nanosleep.
 */
#include "platform/linux/linux_clock.h"

#include <ctime>

namespace quillet::platform {

LocalTime LinuxClock::now() {
  const std::time_t seconds = std::time(nullptr);
  std::tm t{};
  // A failed conversion yields an all-zero LocalTime.
  if (!localtime_r(&seconds, &t)) return {};
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

long long steady_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void pause_milliseconds(int milliseconds) {
  timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // When a signal interrupts nanosleep, it stores the time left in rest, and the loop sleeps again
  // for that remainder.
  while (nanosleep(&rest, &rest) != 0) {
  }
}

}  // namespace quillet::platform
