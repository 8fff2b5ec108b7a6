#pragma once

#include <string_view>

namespace quillet::format {

// The value of the decimal digits at the start of text; 0 when it starts with no digit.
// Values stop growing at 1,000,000, far beyond any count or key size the formats hold.
[[nodiscard]] int leading_decimal(std::string_view text);

}  // namespace quillet::format
