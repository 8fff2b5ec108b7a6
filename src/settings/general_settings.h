// The rules behind the general settings: the remembered page and position, and the log limit.
#pragma once

#include "ui/widgets.h"

#include <string_view>
#include <vector>

namespace quillet::settings {

inline constexpr std::string_view local_settings_marker = "localset";
inline constexpr int default_log_limit = 500;

// The page a remembered page text selects: its number when it is one of the window's pages,
// page 0 for any other text.
[[nodiscard]] int remembered_page(std::string_view text, int page_count);

// Whether a window at this place can be seen and moved: some monitor must show a stretch of its
// top edge, the strip the user drags it by. A remembered position from a monitor that is no
// longer attached fails.
[[nodiscard]] bool position_reachable(ui::Rect window, const std::vector<ui::Rect>& monitors);

}  // namespace quillet::settings
