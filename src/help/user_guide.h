// The user guide text: written as readme.txt at the first run and loaded into the text editor
// from the help page.
#pragma once

#include <string_view>

namespace quillet::help {

// GBK, lines ending in CR LF: an introduction, the notes under "注意：", the features under
// "以下是主要功能：", and the version history, one block per version headed "<version>更新：".
[[nodiscard]] std::string_view user_guide_text();

}  // namespace quillet::help
