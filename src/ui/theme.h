// The colours of the program's look, named once: every window, page and backend takes them from
// here.
#pragma once

#include <cstdint>

namespace quillet::ui {

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

namespace theme {

// The background of every window and page, and of the lists.
inline constexpr Color background{21, 27, 31};
// Text on that background: labels, the page labels not selected, the lists' rows.
inline constexpr Color light_text{236, 236, 236};
// The label of the page shown, and the labels that act as links.
inline constexpr Color highlight{15, 109, 199};
// The lighter panel under the text of a busy overlay.
inline constexpr Color panel{34, 44, 52};

}  // namespace theme
}  // namespace quillet::ui
