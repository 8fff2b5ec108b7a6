// The window procedure of top-level windows and their pages, and its handlers: one per family of
// messages, each answering the messages of its family and passing on the others.
#include "ui/dpi_scale.h"
#include "ui/win32/drop_target.h"
#include "ui/win32/win32_toolkit.h"
#include "ui/win32/win32_window.h"

#include <commctrl.h>
#include <shellapi.h>

namespace quillet::ui::win32 {
namespace {

constexpr int drag_strip_height = 28;

// A list notifies its parent of every row it inserts or deletes; finding the list object (a
// window property, a round trip to the server under Wine) is kept for the codes handled.
void list_notice(LPARAM lparam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lparam);
  const auto code = header->code;
  if (code != static_cast<UINT>(LVN_GETDISPINFOW) && code != static_cast<UINT>(NM_RCLICK)) return;
  const Win32ReportList* list = Win32ReportList::of(header->hwndFrom);
  if (!list) return;
  if (code == static_cast<UINT>(LVN_GETDISPINFOW)) {
    list->fill_cell(*reinterpret_cast<NMLVDISPINFOW*>(lparam));
  } else {
    list->notify(*header);
  }
}

// A window without a frame is moved by dragging its top strip.
LRESULT hit_test_without_frame(HWND hwnd, LRESULT hit, LPARAM lparam, int dpi) {
  if (hit != HTCLIENT) return hit;
  POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ScreenToClient(hwnd, &at);
  return at.y < scale(drag_strip_height, dpi) ? HTCAPTION : hit;
}

}  // namespace

// Everything the window's code does in answer to a message runs behind the edge guard: an
// exception stops there, and the message gets the system's default handling.
LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  LRESULT result = 0;
  if (self->edges().run([&] { result = self->handle(hwnd, message, wparam, lparam); })) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  std::optional<LRESULT> result = control_message(message, wparam, lparam);
  if (!result) result = paint_message(hwnd, message, wparam, lparam);
  // Pages share the procedure; the rest is the top-level window's alone (hwnd_ is not set yet
  // while the window is being created).
  if (hwnd == hwnd_ || hwnd_ == nullptr) {
    if (!result) result = focus_message(message, wparam, lparam);
    if (!result) result = frame_message(hwnd, message, wparam, lparam);
    if (!result) result = event_message(hwnd, message, wparam);
    if (!result) result = lifetime_message(hwnd, message);
  }
  // A page passes the focus moves to its window, and is never closed on its own (a multi-line
  // edit box closes its parent on Escape).
  if (!result && hwnd != hwnd_ && hwnd_ != nullptr) {
    if (message == WM_NEXTDLGCTL) result = SendMessageW(hwnd_, message, wparam, lparam);
    if (message == WM_CLOSE) result = 0;
  }
  return result ? *result : DefWindowProcW(hwnd, message, wparam, lparam);
}

std::optional<LRESULT> Win32Window::control_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (Win32Control* control = Win32Control::of(reinterpret_cast<HWND>(lparam))) control->notify(HIWORD(wparam));
      return 0;
    case WM_NOTIFY: list_notice(lparam); return 0;
    default: return std::nullopt;
  }
}

std::optional<LRESULT> Win32Window::paint_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Busy overlays are drawn on the theme's panel, everything else on the window's background.
      HDC dc = reinterpret_cast<HDC>(wparam);
      const Win32Control* control = Win32Control::of(reinterpret_cast<HWND>(lparam));
      const bool boxed = control && control->boxed();
      SetTextColor(dc, colorref(control ? control->color() : theme::light_text));
      SetBkColor(dc, colorref(boxed ? theme::panel : spec_.background));
      return reinterpret_cast<LRESULT>(boxed ? toolkit_.theme().panel() : background_);
    }
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, background_);
      return 1;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const Win32Control* control = Win32Control::of(item->hwndItem);
      if (!control) return std::nullopt;
      control->draw(*item);
      return TRUE;
    }
    default: return std::nullopt;
  }
}

std::optional<LRESULT> Win32Window::frame_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcW(hwnd, message, wparam, lparam);
      return spec_.framed ? hit : hit_test_without_frame(hwnd, hit, lparam, dpi_);
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another resolution, or the user changed it: the layout follows, and
      // the window takes the place and size the system suggests for it there.
      apply_dpi(HIWORD(wparam));
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (spec_.corner_ellipse > 0) give_rounded_shape(hwnd);
      return std::nullopt;  // and the default handling
    default: return std::nullopt;
  }
}

std::optional<LRESULT> Win32Window::event_message(HWND hwnd, UINT message, WPARAM wparam) {
  switch (message) {
    case WM_TIMER: {
      KillTimer(hwnd, wparam);
      const auto it = timers_.find(wparam);
      if (it == timers_.end()) return 0;
      const Handler handler = std::move(it->second);
      timers_.erase(it);
      if (handler) handler();
      return 0;
    }
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wparam);
      POINT at{};
      DragQueryPoint(drop, &at);
      const auto paths = dropped_paths(drop);
      DragFinish(drop);
      drop_files(paths, at);
      return 0;
    }
    default: return std::nullopt;
  }
}

std::optional<LRESULT> Win32Window::lifetime_message(HWND hwnd, UINT message) {
  switch (message) {
    case WM_CLOSE:
      if (closing_) return 0;
      closing_ = true;
      if (on_close_) on_close_();
      release_owner();
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      release_owner();
      for (HWND tip : tooltips_) DestroyWindow(tip);
      tooltips_.clear();
      if (drop_target_) {
        RevokeDragDrop(hwnd);
        drop_target_->Release();
        drop_target_ = nullptr;
      }
      toolkit_.window_destroyed();
      return 0;
    default: return std::nullopt;
  }
}

}  // namespace quillet::ui::win32
