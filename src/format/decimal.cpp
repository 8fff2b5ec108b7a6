/*
 * Reads the digits that text starts with; once the value reaches 1,000,000, later digits are
 * skipped, so the int never overflows.
 */
#include "format/decimal.h"

namespace quillet::format {

int leading_decimal(std::string_view text) {
  constexpr int ceiling = 1'000'000;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    if (value < ceiling) value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace quillet::format
