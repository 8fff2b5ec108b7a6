// The user guide text: written as readme.txt at the first run and shown on the help page.
#pragma once

#include <string_view>

namespace quillet::help {

// GBK, lines ending in CR LF.
[[nodiscard]] std::string_view user_guide_text();

}  // namespace quillet::help
