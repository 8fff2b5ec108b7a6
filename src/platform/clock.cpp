/*
 * Formats a LocalTime as its date followed by the year, month and day signs.
 */
#include "platform/clock.h"

namespace quillet::platform {

std::string date_text(const LocalTime& time) {
  return std::to_string(time.year) + "年" + std::to_string(time.month) + "月" + std::to_string(time.day) + "日";
}

}  // namespace quillet::platform
