/*
 * Creates one child window per page on the user-interface thread, all at the same place, with only
 * the first one shown. Each Page forwards add and add_list to the owning Win32Window with its own
 * handle as parent, so the controls land on that page. select shows the chosen page, hides the
 * rest and moves a focus that lies in the window onto the page shown. apply_dpi moves every page,
 * shown or hidden, to the scaled place.
 */
#include "ui/win32/win32_page_area.h"

#include "ui/dpi_scale.h"
#include "ui/win32/keyboard_reach.h"
#include "ui/win32/win32_window.h"

namespace quillet::ui::win32 {

class Win32PageArea::Page final : public Container {
public:
  Page(Win32Window& window, HWND hwnd) : window_(window), hwnd_(hwnd) {}
  Control& add(const ControlSpec& args) override { return window_.add_to(hwnd_, args); }
  ReportList& add_list(const ListSpec& args) override { return window_.add_list_to(hwnd_, args); }
  [[nodiscard]] HWND hwnd() const { return hwnd_; }

private:
  Win32Window& window_;
  HWND hwnd_;
};

Win32PageArea::Win32PageArea(Win32Window& window, const UiThread& ui, Rect at_96, std::size_t count, int dpi)
    : window_(window), ui_(ui), at_(at_96) {
  ui_.run([&] {
    const Rect at = scale(at_, dpi);
    for (std::size_t i = 0; i < count; ++i) {
      const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0);
      // WS_EX_CONTROLPARENT makes tab navigation step into the controls on the page rather than
      // treat the page as a single stop.
      HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, page_class_name, L"", style, at.left, at.top, at.width,
                                  at.height, window.hwnd(), nullptr, GetModuleHandleW(nullptr), &window);
      take_keyboard_place(page);
      pages_.push_back(std::make_unique<Page>(window, page));
    }
  });
}

Win32PageArea::~Win32PageArea() = default;

Container& Win32PageArea::page(int index) { return *pages_.at(static_cast<std::size_t>(index)); }

void Win32PageArea::select(int index) {
  // An index out of range is ignored, and the shown page stays as it was.
  if (index < 0 || index >= page_count()) return;
  ui_.run([&] {
    selected_ = index;
    const HWND shown = pages_[static_cast<std::size_t>(index)]->hwnd();
    ShowWindow(shown, SW_SHOW);
    for (const auto& page : pages_) {
      if (page->hwnd() != shown) ShowWindow(page->hwnd(), SW_HIDE);
    }
    const HWND window = window_.hwnd();
    const HWND focus = GetFocus();
    // A focus outside this window is left alone.
    if (focus && (focus == window || IsChild(window, focus))) {
      const HWND first = first_input(shown);
      SetFocus(first ? first : window);
    }
  });
}

void Win32PageArea::apply_dpi(int dpi) {
  const Rect at = scale(at_, dpi);
  for (const auto& page : pages_) {
    SetWindowPos(page->hwnd(), nullptr, at.left, at.top, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND Win32PageArea::page_hwnd(int index) const { return pages_.at(static_cast<std::size_t>(index))->hwnd(); }

int Win32PageArea::selected() const {
  return ui_.get<int>([&] { return selected_; });
}

}  // namespace quillet::ui::win32
