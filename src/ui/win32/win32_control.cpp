/*
 * Puts one Win32 child control behind the widget layer's Control interface. The constructor picks
 * the system class and styles from the spec and creates the window at its scaled place on the
 * user-interface thread. It then stores this object in a window property, so of() can map a handle
 * back to it. Getters and setters each cross to that thread with run or get. notify and draw run
 * there for WM_COMMAND and WM_DRAWITEM and call the stored handlers or paint the picture, and
 * apply_dpi redoes place, font and picture for a new dpi.
 */
#include "ui/win32/win32_control.h"

#include "platform/win32/wide.h"
#include "ui/dpi_scale.h"
#include "ui/win32/control_layers.h"
#include "ui/win32/edit_subclasses.h"
#include "ui/win32/focus_marks.h"
#include "ui/win32/keyboard_reach.h"

#include <commctrl.h>

#include <algorithm>

namespace quillet::ui::win32 {
namespace {

using platform::win32::from_wide;
using platform::win32::to_wide;

// Controls are found from their handles through a window property, which no system control uses.
constexpr wchar_t control_property[] = L"QuilletControl";
// Extra height in 96-dpi pixels that place_at adds before scaling: a combo box placed 24 high is
// created 224 high, list included, and that is then scaled with the rest.
constexpr int combo_drop_height = 200;

// What CreateWindowExW needs to make one kind of control: the system class name, the window style
// and the extended style.
struct ClassAndStyle {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

// Every control clips its siblings, so that where two overlap only the upper one paints there,
// whatever order their repaints come in (after a page switch, a restore or an uncovering).
ClassAndStyle class_and_style(const ControlSpec& args) {
  // Shared by every kind. WS_VISIBLE is set only when the spec asks, so a control meant to start
  // hidden is created hidden.
  const DWORD base = WS_CHILD | WS_CLIPSIBLINGS | (args.visible ? WS_VISIBLE : 0);
  switch (args.kind) {
    case Kind::label:
      // SS_NOTIFY makes the static send STN_CLICKED and STN_DBLCLK, which notify turns into the
      // click and double-click handlers. A link label is also a tab stop.
      return {L"STATIC",
              base | SS_NOTIFY | (args.centered ? SS_CENTER : SS_LEFT) | (args.boxed ? WS_BORDER : 0) |
                  (args.link ? WS_TABSTOP : 0),
              0};
    case Kind::button:
      // A button with a picture is owner-drawn so that draw paints its bitmap, and the picture
      // takes precedence over default_button.
      return {L"BUTTON",
              base | WS_TABSTOP |
                  (!args.picture.empty() ? BS_OWNERDRAW : args.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
              0};
    case Kind::check_box: return {L"BUTTON", base | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case Kind::option_button: return {L"BUTTON", base | WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
    case Kind::edit:
      return {L"EDIT",
              base | WS_TABSTOP | ES_AUTOHSCROLL | (args.masked ? ES_PASSWORD : 0) |
                  (args.read_only ? ES_READONLY : 0) | (args.digits ? ES_NUMBER : 0),
              WS_EX_CLIENTEDGE};
    case Kind::multiline_edit:
      return {L"EDIT", base | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL,
              WS_EX_CLIENTEDGE};
    case Kind::group_box: return {L"BUTTON", base | BS_GROUPBOX, 0};
    case Kind::progress_bar: return {PROGRESS_CLASSW, base | PBS_SMOOTH, 0};
    case Kind::combo_box: return {L"COMBOBOX", base | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case Kind::picture: return {L"STATIC", base | SS_NOTIFY | SS_OWNERDRAW, 0};
  }
  // Reached only for a kind value outside the listed cases; a plain static is made then.
  return {L"STATIC", base, 0};
}

// A stored picture: a bitmap resource of the program under that name, drawn at 100 %, and under
// the name with _150 and _200 at 150 % and 200 % of its size. The one for dpi is the smallest
// that needs no enlarging; a picture stored at one size only is taken as it is.
HBITMAP load_picture(const std::string& name, int dpi) {
  if (name.empty()) return nullptr;
  const int percent = picture_scale_for(dpi, {100, 150, 200});
  // For the name logo at 150 %, logo_150 is tried first and then logo; at 100 % both tries ask for
  // logo.
  const std::string stored = percent == 100 ? name : name + "_" + std::to_string(percent);
  const HINSTANCE program = GetModuleHandleW(nullptr);
  for (const std::string& candidate : {stored, name}) {
    if (HANDLE found = LoadImageW(program, to_wide(candidate).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)) {
      return static_cast<HBITMAP>(found);
    }
  }
  // Neither name is a bitmap resource of the program, so the control has no picture and draw
  // paints nothing.
  return nullptr;
}

// A label that captions a box shows the box's focus, and lends the box its text when the box has
// none, hidden under the label, so that the box has a name for screen readers.
void caption_box(HWND box, HWND label) {
  show_focus_of(box, label);
  if (GetWindowTextLengthW(box) == 0) {
    const int n = GetWindowTextLengthW(label);
    // n + 1 leaves room for the terminator that GetWindowTextW writes; the spare zero stays in the
    // string, but c_str stops at it.
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(label, text.data(), n + 1);
    SetWindowTextW(box, text.c_str());
  }
}

// Repaints the part of the parent under a control: a label drawn over the page background leaves
// its old text behind otherwise.
void repaint_under(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  HWND parent = GetParent(hwnd);
  // The two points are the rectangle's corners, converted from screen coordinates to the parent's
  // client coordinates, which InvalidateRect expects.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  InvalidateRect(parent, &r, TRUE);
  // Paints at once, so the old text is gone by the time set_text returns.
  UpdateWindow(parent);
}

// Where the control lies at dpi. A combo box's height includes its drop-down list.
Rect place_at(const ControlSpec& spec, int dpi) {
  Rect at = spec.at;
  if (spec.kind == Kind::combo_box) at.height += combo_drop_height;
  return scale(at, dpi);
}

}  // namespace

// All the work is done inside ui_.run, so the window is created on, and belongs to, the
// user-interface thread even when another thread builds the form.
Win32Control::Win32Control(const UiThread& ui, const ControlSpec& args, HWND parent, const Theme& theme, int dpi)
    : ui_(ui), spec_(args), dpi_(dpi) {
  ui_.run([&] {
    const auto [cls, style, ex_style] = class_and_style(spec_);
    const Rect at = place_at(spec_, dpi_);
    hwnd_ = CreateWindowExW(ex_style, cls, to_wide(spec_.caption).c_str(), style, at.left, at.top, at.width,
                            at.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (const auto& item : spec_.items) {
      SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(item).c_str()));
    }
    SetPropW(hwnd_, control_property, this);
    take_keyboard_place(hwnd_);
    if (spec_.stored_as_typed) keep_focus_out_on_arrival(hwnd_);
    if (spec_.kind == Kind::option_button) mark_option_group(hwnd_);
    if (spec_.link) show_focus_of(hwnd_, hwnd_);
    // captions must point at a Win32Control that has already been created, since the pointer is
    // cast and its hwnd is read now.
    if (spec_.captions) caption_box(static_cast<const Win32Control*>(spec_.captions)->hwnd(), hwnd_);
    picture_ = load_picture(spec_.picture, dpi_);
    if (spec_.kind == Kind::edit) watch_double_click(hwnd_, *this);
    // FALSE because the new control has not been painted yet; apply_dpi passes TRUE to redraw a
    // control already on screen.
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(theme.font(spec_.bold, dpi_)), FALSE);
    if (spec_.kind == Kind::progress_bar) SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
    // A limit of 0 raises the edit's text limit to the largest the control supports.
    if (spec_.kind == Kind::multiline_edit || spec_.kind == Kind::edit) SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    place_in_layer(hwnd_);
  });
}

Win32Control::~Win32Control() {
  if (picture_) DeleteObject(picture_);
}

void Win32Control::apply_dpi(int dpi, const Theme& theme) {
  if (dpi == dpi_) return;
  dpi_ = dpi;
  const Rect at = place_at(spec_, dpi_);
  SetWindowPos(hwnd_, nullptr, at.left, at.top, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(theme.font(spec_.bold, dpi_)), TRUE);
  if (picture_) {
    // The old bitmap is freed first. If loading for the new dpi fails, picture_ stays null and
    // draw paints nothing.
    DeleteObject(picture_);
    picture_ = load_picture(spec_.picture, dpi_);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

Win32Control* Win32Control::of(HWND hwnd) {
  return hwnd ? static_cast<Win32Control*>(GetPropW(hwnd, control_property)) : nullptr;
}

std::string Win32Control::text() const {
  return ui_.get<std::string>([&] {
    const int n = GetWindowTextLengthW(hwnd_);
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd_, w.data(), n + 1);
    // GetWindowTextLength can count more than GetWindowTextW copies, so the string is cut to the
    // count actually copied; a failure leaves it empty.
    w.resize(static_cast<std::size_t>(std::max(got, 0)));
    return from_wide(w);
  });
}

void Win32Control::set_text(std::string_view text) {
  const std::wstring w = to_wide(text);
  ui_.run([&] {
    SetWindowTextW(hwnd_, w.c_str());
    if (spec_.kind == Kind::label) repaint_under(hwnd_);
  });
}

bool Win32Control::enabled() const { return ui_.get<bool>([&] { return IsWindowEnabled(hwnd_) != 0; }); }
void Win32Control::set_enabled(bool enabled) {
  ui_.run([&] {
    // Focus is moved off while the control is still enabled, and given back only once it is
    // enabled again.
    if (!enabled) park_focus(hwnd_);
    EnableWindow(hwnd_, enabled);
    if (enabled) take_back_focus(hwnd_);
  });
}

bool Win32Control::visible() const {
  // Reads only this window's own style bit, so a control on a hidden page still reports true.
  return ui_.get<bool>([&] { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; });
}
void Win32Control::set_visible(bool visible) {
  ui_.run([&] {
    ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
    if (visible) {
      if (spec_.on_top) lift_to_top(hwnd_);
      UpdateWindow(hwnd_);
    } else {
      // The whole parent is repainted at once, so the area the control covered does not keep its
      // image.
      HWND parent = GetParent(hwnd_);
      InvalidateRect(parent, nullptr, TRUE);
      UpdateWindow(parent);
    }
  });
}

bool Win32Control::checked() const {
  return ui_.get<bool>([&] { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; });
}
void Win32Control::set_checked(bool checked) {
  ui_.run([&] { SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); });
}

Color Win32Control::color() const {
  return ui_.get<Color>([&] { return spec_.color; });
}
void Win32Control::set_color(Color color) {
  ui_.run([&] {
    spec_.color = color;
    InvalidateRect(hwnd_, nullptr, TRUE);
  });
}

bool Win32Control::masked() const {
  return ui_.get<bool>([&] { return SendMessageW(hwnd_, EM_GETPASSWORDCHAR, 0, 0) != 0; });
}
void Win32Control::set_masked(bool masked) {
  ui_.run([&] {
    // '*' masks the text and 0 shows it plainly; the control is repainted so the change shows.
    SendMessageW(hwnd_, EM_SETPASSWORDCHAR, masked ? L'*' : 0, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
  });
}

int Win32Control::progress() const {
  return ui_.get<int>([&] { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); });
}
void Win32Control::set_progress(int percent) {
  // Clamped to the 0 to 100 range set in the constructor: -5 becomes 0 and 130 becomes 100.
  ui_.run([&] { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0); });
}

void Win32Control::on_enter(Handler handler) {
  ui_.run([&] {
    on_enter_ = std::move(handler);
    // A combo box's text is typed into its edit child.
    HWND edit = spec_.kind == Kind::combo_box ? GetWindow(hwnd_, GW_CHILD) : hwnd_;
    if (edit) watch_enter(edit, *this);
  });
}

void Win32Control::on_key(Handler handler) {
  ui_.run([&] {
    on_key_ = std::move(handler);
    watch_keys(hwnd_, *this);
  });
}

void Win32Control::focus() {
  ui_.run([&] { SetFocus(hwnd_); });
}

void Win32Control::enter_pressed() const {
  if (on_enter_) on_enter_();
}

void Win32Control::key_arrived() const {
  if (on_key_) on_key_();
}

void Win32Control::double_clicked() const {
  if (on_double_click_) on_double_click_();
}

void Win32Control::notify(WORD code) {
  Handler* handler = nullptr;
  switch (spec_.kind) {
    case Kind::label:
    case Kind::picture:
      handler = code == STN_CLICKED ? &on_click_ : code == STN_DBLCLK ? &on_double_click_ : nullptr;
      break;
    case Kind::button:
    case Kind::check_box:
    case Kind::option_button: handler = code == BN_CLICKED ? &on_click_ : nullptr; break;
    case Kind::edit:
    case Kind::multiline_edit: handler = code == EN_CHANGE ? &on_change_ : nullptr; break;
    case Kind::combo_box:
      // Typing in the edit part and confirming a choice from the list both count as a change.
      handler = code == CBN_EDITCHANGE || code == CBN_SELENDOK ? &on_change_ : nullptr;
      break;
    default: break;
  }
  if (handler && *handler) (*handler)();
}

void Win32Control::draw(const DRAWITEMSTRUCT& item) const {
  if (!picture_) return;
  const RECT& r = item.rcItem;
  BITMAP size{};
  GetObjectW(picture_, sizeof size, &size);
  HDC memory = CreateCompatibleDC(item.hDC);
  // The previous bitmap is selected back before DeleteDC, so picture_ can still be deleted later.
  HGDIOBJ previous = SelectObject(memory, picture_);
  SetStretchBltMode(item.hDC, HALFTONE);
  StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, size.bmWidth, size.bmHeight,
             SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  // A picture button shows the keyboard focus the way other buttons do.
  if (spec_.kind == Kind::button && (item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT inner = r;
    // The focus rectangle is inset by 3 pixels at 96 dpi, scaled, so at 192 dpi it lies 6 pixels
    // inside the edge.
    InflateRect(&inner, -scale(3, dpi_), -scale(3, dpi_));
    DrawFocusRect(item.hDC, &inner);
  }
}

}  // namespace quillet::ui::win32
