// The fonts and brushes of the named colours that every window of a toolkit shares.
#pragma once

#include "ui/theme.h"

#include <windows.h>

#include <map>
#include <string>
#include <utility>

namespace quillet::ui::win32 {

[[nodiscard]] inline COLORREF colorref(Color c) { return RGB(c.r, c.g, c.b); }

class Theme {
public:
  Theme();
  ~Theme();
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  // The text font (13 px at 96 dots per inch) or the emphasised one (15 px, bold) for a window
  // shown at dpi; made when first asked for, on the user-interface thread, and kept.
  [[nodiscard]] HFONT font(bool bold, int dpi) const;
  // The panel under the text of a busy overlay (theme::panel).
  [[nodiscard]] HBRUSH panel() const { return panel_; }

private:
  std::wstring face_;
  mutable std::map<std::pair<bool, int>, HFONT> fonts_;
  HBRUSH panel_ = nullptr;
};

}  // namespace quillet::ui::win32
