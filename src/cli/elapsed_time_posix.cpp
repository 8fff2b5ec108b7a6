/*
 * Gives the current reading of the system's monotonic clock in seconds, as a double with a
 * nanosecond fraction.
 */
#include "cli/elapsed_time.h"

#include <time.h>

namespace quillet::cli {

double ElapsedTime::now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole seconds plus nanoseconds scaled down, e.g. tv_sec 5 and tv_nsec 250000000 give 5.25.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace quillet::cli
