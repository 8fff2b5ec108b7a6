// The fonts and brushes of the named colours that every window of a toolkit shares.
#pragma once

#include "ui/theme.h"

#include <windows.h>

namespace quillet::ui::win32 {

[[nodiscard]] inline COLORREF colorref(Color c) { return RGB(c.r, c.g, c.b); }

class Theme {
public:
  Theme();
  ~Theme();
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  [[nodiscard]] HFONT normal() const { return normal_; }
  [[nodiscard]] HFONT bold() const { return bold_; }
  // The panel under the text of a busy overlay (theme::panel).
  [[nodiscard]] HBRUSH panel() const { return panel_; }

private:
  HFONT normal_ = nullptr;
  HFONT bold_ = nullptr;
  HBRUSH panel_ = nullptr;
};

}  // namespace quillet::ui::win32
