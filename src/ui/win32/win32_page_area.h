// The page area of a window: pages laid in one place, one of them shown at a time. Each page is
// a child window of the page class, served by the window procedure of the window it lies on.
#pragma once

#include "ui/widgets.h"
#include "ui/win32/ui_thread.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace quillet::ui::win32 {

class Win32Window;

class Win32PageArea final : public PageArea {
public:
  // at is in pixels at 96 dots per inch; the pages are made at dpi.
  Win32PageArea(Win32Window& window, const UiThread& ui, Rect at, std::size_t count, int dpi);
  ~Win32PageArea() override;

  int page_count() const override { return static_cast<int>(pages_.size()); }
  Container& page(int index) override;
  // The focus never stays on a page that is hidden: while it is anywhere in the window, it moves
  // to the first input box of the page shown, else its first tab stop, or to the window when that
  // page has none. (Keys typed into a hidden control would change what the user cannot see.)
  void select(int index) override;
  int selected() const override;
  [[nodiscard]] HWND page_hwnd(int index) const;
  // Places and sizes the pages for a window shown at dpi, on the user-interface thread.
  void apply_dpi(int dpi);

private:
  class Page;

  Win32Window& window_;
  const UiThread& ui_;
  Rect at_;
  std::vector<std::unique_ptr<Page>> pages_;
  int selected_ = 0;
};

}  // namespace quillet::ui::win32
