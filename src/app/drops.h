// Files dropped on the window arrive at the pages as one text.
#pragma once

#include <string>
#include <vector>

namespace quillet::app {

// One file: its full path alone. Several: every path followed by "\r\n".
[[nodiscard]] std::string dropped_text(const std::vector<std::string>& paths);

}  // namespace quillet::app
