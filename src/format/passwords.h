// A password, or another secret, typed twice into two boxes.
#pragma once

#include <string_view>

namespace quillet::format {

// Whether the two boxes hold the same text, and not an empty one.
[[nodiscard]] constexpr bool passwords_agree(std::string_view password, std::string_view repeat) {
  return !password.empty() && password == repeat;
}

}  // namespace quillet::format
