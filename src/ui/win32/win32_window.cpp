/*
 * Creates and drives a top-level Win32 window and everything added to it, doing all window work on
 * the user-interface thread through toolkit_.ui().run or get, whose lambdas capture by reference.
 * register_window_classes has to run before any window is built, since CreateWindowExW fails for
 * an unregistered class. The constructor sizes the window from its spec, which is laid out at 96
 * DPI, and then corrects the size for the monitor the window lands on. Controls, lists, tooltips
 * and the page area are owned here, and apply_dpi rescales them all together. show_modal blocks in
 * a nested loop until the window closes.
 */
#include "ui/win32/win32_window.h"

#include "platform/win32/wide.h"
#include "ui/dpi_scale.h"
#include "ui/win32/dpi.h"
#include "ui/win32/win32_toolkit.h"
#include "ui/win32/window_icons.h"

#include <commctrl.h>

namespace quillet::ui::win32 {
namespace {

// A tip shown while the mouse rests on the control. It has no owner: a window that owns one (a
// topmost window, as tips are) cannot be made topmost itself under Wine; the window destroys it.
HWND make_tooltip(HWND control, const std::wstring& text) {
  // The popup has no parent or owner, so only the tooltips_ list keeps track of it.
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tip) return nullptr;
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  // With TTF_IDISHWND, uId is the control's handle. TTF_SUBCLASS lets the tip watch the control's
  // mouse messages itself, so nobody has to relay them.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = GetParent(control);
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return tip;
}

}  // namespace

void register_window_classes() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Both classes share the same procedure, cursor and icon and differ only in name.
  for (const wchar_t* cls : {window_class_name, page_class_name}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Win32Window::window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(program_icon));
    wc.lpszClassName = cls;
    RegisterClassExW(&wc);
  }
}

Win32Window::Win32Window(Win32Toolkit& toolkit, const WindowSpec& args) : toolkit_(toolkit), spec_(args) {
  toolkit_.ui().run([&] {
    background_ = CreateSolidBrush(colorref(spec_.background));
    const DWORD style = spec_.framed ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)
                                     : (WS_POPUP | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
    // An owned window is centred over its owner and has no taskbar button of its own.
    HWND owner = spec_.owner ? static_cast<const Win32Window*>(spec_.owner)->hwnd() : nullptr;
    // Made at the resolution of its owner, or of the screen; moved to another once it is known
    // to show on a monitor of its own.
    dpi_ = dpi_of(owner);
    // The spec gives a client size, which is scaled to dpi_. adjust_window_rect then grows it to
    // the outer size, frame and caption included.
    RECT r{0, 0, scale(spec_.width, dpi_), scale(spec_.height, dpi_)};
    adjust_window_rect(r, style, WS_EX_CONTROLPARENT, dpi_);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Centring uses the owner's rectangle when there is an owner, otherwise the primary screen.
    // For example, a 1920-pixel screen and a 600-pixel window give x = 660.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &area);
    // An uncentred window lets the system pick its position.
    const int x = spec_.centered ? area.left + (area.right - area.left - width) / 2 : CW_USEDEFAULT;
    const int y = spec_.centered ? area.top + (area.bottom - area.top - height) / 2 : CW_USEDEFAULT;
    // Only an unowned window forces a taskbar button. WS_EX_NOACTIVATE keeps a non-activating
    // window from taking the focus when it is clicked.
    const DWORD ex_style =
        WS_EX_CONTROLPARENT | (owner ? 0 : WS_EX_APPWINDOW) | (spec_.activates ? 0 : WS_EX_NOACTIVATE);
    // Passing this as the creation parameter makes the object available to window_proc during
    // WM_NCCREATE and WM_CREATE.
    hwnd_ = CreateWindowExW(ex_style, window_class_name, platform::win32::to_wide(spec_.caption).c_str(), style, x, y,
                            width, height, owner, nullptr, GetModuleHandleW(nullptr), this);
    toolkit_.window_opened();
    // If the window was placed on a monitor with a different resolution, it is resized for that
    // monitor but keeps its position. The icons are set afterwards so that they match the final
    // dpi_.
    if (const int shown_at = dpi_of(hwnd_); shown_at != dpi_) {
      dpi_ = shown_at;
      RECT sized{0, 0, scale(spec_.width, dpi_), scale(spec_.height, dpi_)};
      adjust_window_rect(sized, style, WS_EX_CONTROLPARENT, dpi_);
      SetWindowPos(hwnd_, nullptr, 0, 0, sized.right - sized.left, sized.bottom - sized.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    set_program_icons(hwnd_, dpi_);
  });
}

Win32Window::~Win32Window() {
  toolkit_.ui().run([&] {
    // The check is needed because the window may already be gone, for example after it was closed.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    DeleteObject(background_);
  });
}

const EdgeGuard& Win32Window::edges() const { return toolkit_.ui().edges(); }

Control& Win32Window::add(const ControlSpec& args) { return add_to(hwnd_, args); }
ReportList& Win32Window::add_list(const ListSpec& args) { return add_list_to(hwnd_, args); }

ReportList& Win32Window::add_list_to(HWND parent, const ListSpec& args) {
  // Fonts are made and kept on the user-interface thread.
  const HFONT font = toolkit_.ui().get<HFONT>([&] { return toolkit_.theme().font(false, dpi_); });
  auto list = std::make_unique<Win32ReportList>(toolkit_.ui(), args, parent, font);
  // The reference is taken before the unique_ptr is moved into lists_. It stays valid because the
  // object lives on the heap.
  Win32ReportList& ref = *list;
  toolkit_.ui().run([&] {
    ref.apply_dpi(dpi_, font);
    lists_.push_back(std::move(list));
  });
  return ref;
}

Control& Win32Window::add_to(HWND parent, const ControlSpec& args) {
  // dpi_ is read on the user-interface thread, because apply_dpi changes it there.
  const int dpi = toolkit_.ui().get<int>([&] { return dpi_; });
  auto control = std::make_unique<Win32Control>(toolkit_.ui(), args, parent, toolkit_.theme(), dpi);
  Win32Control& ref = *control;
  toolkit_.ui().run([&] {
    // A tip is made only when there is text. If creating it fails, the control is still added,
    // just without a tip.
    if (!args.tooltip.empty()) {
      if (HWND tip = make_tooltip(ref.hwnd(), platform::win32::to_wide(args.tooltip))) tooltips_.push_back(tip);
    }
    controls_.push_back(std::move(control));
  });
  return ref;
}

PageArea& Win32Window::add_page_area(Rect at, const std::vector<std::string>& captions) {
  // Replaces any earlier page area. Only the number of captions is passed on.
  toolkit_.ui().run([&] { pages_ = std::make_unique<Win32PageArea>(*this, toolkit_.ui(), at, captions.size(), dpi_); });
  return *pages_;
}

std::string Win32Window::caption() const { return spec_.caption; }

// This is the outer rectangle including the frame, so width() and height() exceed the spec's
// client size.
RECT Win32Window::screen_rect() const {
  return toolkit_.ui().get<RECT>([&] {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r;
  });
}

int Win32Window::left() const { return static_cast<int>(screen_rect().left); }
int Win32Window::top() const { return static_cast<int>(screen_rect().top); }

int Win32Window::width() const {
  const RECT r = screen_rect();
  return static_cast<int>(r.right - r.left);
}

int Win32Window::height() const {
  const RECT r = screen_rect();
  return static_cast<int>(r.bottom - r.top);
}

void Win32Window::move_to(int left, int top) {
  toolkit_.ui().run([&] { SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); });
}

void Win32Window::show() {
  toolkit_.ui().run([&] {
    ShowWindow(hwnd_, spec_.activates ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
  });
}

void Win32Window::show_modal() {
  toolkit_.ui().run([&] {
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    // The owner is disabled only if it was enabled, so release_owner never re-enables an owner
    // that something else had disabled.
    if (owner && IsWindowEnabled(owner)) {
      EnableWindow(owner, FALSE);
      disabled_owner_ = owner;
    }
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    toolkit_.run_until_closed(hwnd_);
    release_owner();
  });
}

void Win32Window::release_owner() {
  if (!disabled_owner_) return;
  EnableWindow(disabled_owner_, TRUE);
  // The owner is activated while this window is still active, so the system does not hand
  // activation to some other application.
  if (GetActiveWindow() == hwnd_) SetActiveWindow(disabled_owner_);
  disabled_owner_ = nullptr;
}

void Win32Window::give_rounded_shape(HWND hwnd) const {
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int ellipse = scale(spec_.corner_ellipse, dpi_);
  // The +1 is needed because a GDI region leaves out its right and bottom edges.
  HRGN region = CreateRoundRectRgn(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, ellipse, ellipse);
  // From here the system owns the region.
  if (region && !SetWindowRgn(hwnd, region, TRUE)) DeleteObject(region);
}

// This runs without ui().run, so it is meant for callers already on the user-interface thread.
// Fonts are fetched per control at the new dpi_.
void Win32Window::apply_dpi(int dpi) {
  dpi_ = dpi;
  if (pages_) pages_->apply_dpi(dpi_);
  for (const auto& control : controls_) control->apply_dpi(dpi_, toolkit_.theme());
  for (const auto& list : lists_) list->apply_dpi(dpi_, toolkit_.theme().font(false, dpi_));
  set_program_icons(hwnd_, dpi_);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Win32Window::minimize() {
  toolkit_.ui().run([&] { ShowWindow(hwnd_, SW_MINIMIZE); });
}

void Win32Window::bring_to_front() {
  toolkit_.ui().run([&] {
    // A minimized window is restored first, so bringing it forward actually shows it.
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    SetForegroundWindow(hwnd_);
  });
}

void Win32Window::close() {
  toolkit_.ui().run([&] {
    // The window gets WM_CLOSE just as it would from a user close, so the close handling runs.
    // This does nothing once the window is gone.
    if (IsWindow(hwnd_)) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
  });
}

bool Win32Window::is_open() const {
  return toolkit_.ui().get<bool>([&] { return IsWindow(hwnd_) != 0; });
}

void Win32Window::set_topmost(bool topmost) {
  toolkit_.ui().run([&] {
    SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  });
}

bool Win32Window::topmost() const {
  return toolkit_.ui().get<bool>([&] { return (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; });
}

void Win32Window::after(int ms, Handler handler) {
  toolkit_.ui().run([&] {
    // Timer ids start at 1 and each call takes a new one. SetTimer without a callback delivers
    // WM_TIMER to the window, which looks the handler up in timers_.
    const UINT_PTR id = next_timer_++;
    timers_[id] = std::move(handler);
    SetTimer(hwnd_, id, static_cast<UINT>(ms), nullptr);
  });
}

}  // namespace quillet::ui::win32
