/*
 * Implements the Win32 widgets: controls, report lists, page areas and top-level windows, plus
 * toolkit setup and the message loop. Each public method reaches the user-interface thread through
 * UiThread::run or get before it touches a window handle. Controls and lists tie themselves to
 * their handles with window properties, and the shared window procedure finds them again from
 * notification handles to route WM_COMMAND, WM_NOTIFY, colour and owner-draw messages. Each new
 * control is put into a three-layer z-order, which also sets the Tab order. Windows own their
 * controls and lists; dispatch drops keys aimed at controls the user cannot reach before the
 * dialog navigation sees them.
 */
#include "ui/win32/win32_widgets.h"

#include "ui/win32/drop_target.h"
#include "platform/win32/wide.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>

namespace quillet::ui::win32 {
namespace {

using platform::win32::from_wide;
using platform::win32::to_wide;

// Class names registered by the toolkit constructor; both use Win32Window::window_proc, for
// top-level windows and page containers alike.
constexpr wchar_t window_class[] = L"QuilletWindow";
constexpr wchar_t page_class[] = L"QuilletPage";
// Height in client pixels of the top strip that drags a frameless window (see WM_NCHITTEST).
constexpr int drag_strip_height = 28;

COLORREF colorref(Color c) { return RGB(c.r, c.g, c.b); }

// Any face reported at all means the one asked for is installed; returning 0 stops the enumeration
// after the first match.
int CALLBACK font_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The first installed face of a list that shows Chinese text well on Windows and under Wine.
std::wstring pick_font_face() {
  HDC dc = GetDC(nullptr);
  std::wstring chosen;
  for (const wchar_t* face : {L"Microsoft YaHei UI", L"Microsoft YaHei", L"WenQuanYi Micro Hei", L"SimSun"}) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Copies at most LF_FACESIZE - 1 characters into a zeroed LOGFONTW, so the name stays
    // terminated.
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, font_found, reinterpret_cast<LPARAM>(&found), 0);
    if (found) {
      chosen = face;
      break;
    }
  }
  ReleaseDC(nullptr, dc);
  return chosen;
}

HFONT make_font(const std::wstring& face, int pixel_height, int weight) {
  // An empty face means none of the listed faces was found, and the stock GUI font is handed out
  // instead.
  if (face.empty()) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // A negative height asks for that character height in pixels rather than cell height, so 13
  // gives 13-pixel glyphs.
  return CreateFontW(-pixel_height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face.c_str());
}

// What class_and_style returns: the class name and the normal and extended styles for
// CreateWindowExW.
struct ClassAndStyle {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

// Every control clips its siblings, so that where two overlap only the upper one paints there,
// whatever order their repaints come in (after a page switch, a restore or an uncovering).
ClassAndStyle class_and_style(const ControlSpec& args) {
  const DWORD base = WS_CHILD | WS_CLIPSIBLINGS | (args.visible ? WS_VISIBLE : 0);
  switch (args.kind) {
    case Kind::label:
      // SS_NOTIFY makes a label send STN_CLICKED and STN_DBLCLK, which notify() maps to its click
      // handlers.
      return {L"STATIC", base | SS_NOTIFY | (args.centered ? SS_CENTER : SS_LEFT) | (args.boxed ? WS_BORDER : 0), 0};
    // A button with a picture is owner-drawn, so that Win32Control::draw stretches the bitmap over
    // it; without one it is an ordinary push button.
    case Kind::button: return {L"BUTTON", base | WS_TABSTOP | (args.picture.empty() ? BS_PUSHBUTTON : BS_OWNERDRAW), 0};
    case Kind::check_box: return {L"BUTTON", base | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case Kind::option_button: return {L"BUTTON", base | WS_TABSTOP | BS_AUTORADIOBUTTON, 0};
    case Kind::edit:
      // ES_AUTOHSCROLL lets a one-line box hold text wider than itself; ES_PASSWORD hides the
      // characters of masked fields.
      return {L"EDIT", base | WS_TABSTOP | ES_AUTOHSCROLL | (args.masked ? ES_PASSWORD : 0), WS_EX_CLIENTEDGE};
    case Kind::multiline_edit:
      // ES_WANTRETURN makes Enter insert a line break inside the box instead of going to the
      // dialog navigation.
      return {L"EDIT", base | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL,
              WS_EX_CLIENTEDGE};
    case Kind::group_box: return {L"BUTTON", base | BS_GROUPBOX, 0};
    case Kind::progress_bar: return {PROGRESS_CLASSW, base | PBS_SMOOTH, 0};
    // CBS_DROPDOWN gives an editable box with a list; its edit child is what on_enter subclasses.
    case Kind::combo_box: return {L"COMBOBOX", base | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case Kind::picture: return {L"STATIC", base | SS_NOTIFY | SS_OWNERDRAW, 0};
  }
  // Reached only for a kind value outside the listed cases; it falls back to a plain static.
  return {L"STATIC", base, 0};
}

// Controls are found from their handles through a window property, which no system control uses.
constexpr wchar_t control_property[] = L"QuilletControl";

// A separate property for report lists, so list_of and control_of cannot take one kind of object
// for the other.
constexpr wchar_t list_property[] = L"QuilletList";
// Pixels added to a combo box's height for its drop-down list.
constexpr int combo_drop_height = 200;

// nullptr for a null handle and for any window that carries no property, such as children the
// system made.
Win32Control* control_of(HWND hwnd) {
  return hwnd ? static_cast<Win32Control*>(GetPropW(hwnd, control_property)) : nullptr;
}

Win32ReportList* list_of(HWND hwnd) {
  return hwnd ? static_cast<Win32ReportList*>(GetPropW(hwnd, list_property)) : nullptr;
}

// The three layers of a container's controls, from the top: controls made to stay on top (busy
// overlays), ordinary controls, and group boxes, which are frames under their contents.
enum class Layer { top, middle, bottom };

// Windows with no Win32Control behind them, report lists included, sit in the middle layer.
Layer layer_of(HWND hwnd) {
  if (const Win32Control* control = control_of(hwnd)) {
    if (control->on_top()) return Layer::top;
    if (control->kind() == Kind::group_box) return Layer::bottom;
  }
  return Layer::middle;
}

// Compares screen rectangles, so any two siblings can be tested without mapping coordinates.
bool overlap(HWND a, HWND b) {
  RECT ra{}, rb{}, common{};
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  return IntersectRect(&common, &ra, &rb) != 0;
}

// Changes only the z-order; position, size and activation stay as they are.
void insert_after(HWND hwnd, HWND after) {
  SetWindowPos(hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Puts a new control into its layer. In the middle layer a control lies directly above the
// highest sibling it overlaps (a caption label over its check box, a button over a picture);
// one that overlaps none goes below the other ordinary controls, so that Tab still follows the
// order in which the controls were made (the dialog navigation walks the siblings from the top).
void place_in_layer(HWND hwnd) {
  const Layer layer = layer_of(hwnd);
  if (layer != Layer::middle) {
    // Top-layer controls go above every sibling and bottom-layer ones below every sibling, with no
    // overlap test.
    insert_after(hwnd, layer == Layer::top ? HWND_TOP : HWND_BOTTOM);
    return;
  }
  HWND above = HWND_TOP;
  // The walk starts at the top of the z-order. Example: with siblings overlay, A, B and a group
  // box from the top, and the new control overlapping only B, the walk stops at B and places the
  // control after A, directly above B; overlapping nothing, it would stop at the group box.
  for (HWND sibling = GetWindow(hwnd, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == hwnd) continue;
    const Layer sibling_layer = layer_of(sibling);
    if (sibling_layer == Layer::bottom || (sibling_layer == Layer::middle && overlap(sibling, hwnd))) break;
    above = sibling;
  }
  insert_after(hwnd, above);
}

// One-line edit boxes that act on Enter keep the key for themselves instead of letting the
// dialog navigation turn it into a default-button press.
LRESULT CALLBACK enter_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  // data is the Win32Control handed to SetWindowSubclass in on_enter.
  const auto* control = reinterpret_cast<const Win32Control*>(data);
  switch (message) {
    case WM_GETDLGCODE: {
      const auto* msg = reinterpret_cast<const MSG*>(lparam);
      // Asks the dialog navigation to hand over Enter key-downs; every other key keeps its usual
      // dialog meaning.
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return DLGC_WANTALLKEYS;
      break;
    }
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) {
        // The key-down is consumed here, so the edit box never sees Enter.
        control->enter_pressed();
        return 0;
      }
      break;
    case WM_CHAR:
      // The WM_CHAR that TranslateMessage makes of Enter is swallowed as well, so no carriage
      // return reaches the box.
      if (wparam == L'\r') return 0;
      break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// An edit box tells nobody of a double-click; this one hands it to the control.
LRESULT CALLBACK double_click_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                       DWORD_PTR data) {
  if (message == WM_LBUTTONDBLCLK) {
    // The box handles the double-click first, so the handler sees the box after its own reaction
    // to it.
    const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
    reinterpret_cast<const Win32Control*>(data)->double_clicked();
    return result;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Edit boxes that watch every character key. Enter is kept from the dialog navigation so that it
// arrives as a character too; the box itself has no use for it.
LRESULT CALLBACK key_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  const auto* control = reinterpret_cast<const Win32Control*>(data);
  switch (message) {
    case WM_GETDLGCODE: {
      const auto* msg = reinterpret_cast<const MSG*>(lparam);
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return DLGC_WANTALLKEYS;
      break;
    }
    case WM_CHAR:
      // The handler runs before the box takes the character, so text read inside it does not yet
      // include this key.
      control->key_arrived();
      // Enter is reported to the handler but never inserted.
      if (wparam == L'\r') return 0;
      break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// The first control in tab order (the order of the siblings from the top) that the keyboard can
// reach inside container: a visible, enabled tab stop, looked for inside visible, enabled control
// parents too; nullptr when there is none.
HWND first_tab_stop(HWND container) {
  // Siblings are walked in z-order from the top, which is the Tab order.
  for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    // Skips hidden and disabled children: of the two bits, only WS_VISIBLE may be set.
    if ((style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) continue;
    if (style & WS_TABSTOP) return child;
    // A nested container with no tab stop of its own is searched depth-first before the next
    // sibling.
    if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (HWND inner = first_tab_stop(child)) return inner;
    }
  }
  return nullptr;
}

// Whether the user can see and use the control: it is shown, and neither it nor any window
// between it and its top-level window root is disabled.
bool reachable(HWND control, HWND root) {
  // IsWindowVisible is also false when any ancestor is hidden, so a control on a hidden page
  // counts as unreachable.
  if (!IsWindowVisible(control)) return false;
  // The walk stops at root, whose own enabled state is not tested.
  for (HWND w = control; w && w != root; w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) return false;
  }
  return true;
}

// A stored picture: a bitmap resource of the program under that name.
HBITMAP load_picture(const std::string& name) {
  // No name means no picture, and draw() paints nothing.
  if (name.empty()) return nullptr;
  // Null when the program has no bitmap resource of that name; the bitmap belongs to the control,
  // whose destructor deletes it.
  return static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), to_wide(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Controls

Win32Control::Win32Control(const UiThread& ui, Win32Window&, const ControlSpec& args, HWND parent, const Theme& theme)
    : ui_(ui), spec_(args) {
  // Creation runs on the user-interface thread, so the window belongs to the thread that pumps its
  // messages.
  ui_.run([&] {
    const auto [cls, style, ex_style] = class_and_style(spec_);
    // A combo box's height includes its drop-down list.
    const int height = spec_.at.height + (spec_.kind == Kind::combo_box ? combo_drop_height : 0);
    hwnd_ = CreateWindowExW(ex_style, cls, to_wide(spec_.caption).c_str(), style, spec_.at.left, spec_.at.top,
                            spec_.at.width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (const auto& item : spec_.items) {
      // Only a combo box understands CB_ADDSTRING, so the spec's items matter only there.
      SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(item).c_str()));
    }
    // Lets the parent's window procedure find this object from the handle carried by WM_COMMAND,
    // WM_CTLCOLOR and WM_DRAWITEM.
    SetPropW(hwnd_, control_property, this);
    picture_ = load_picture(spec_.picture);
    // Subclass id 3 keeps this apart from the Enter (1) and key (2) subclasses, so one box can
    // carry all three.
    if (spec_.kind == Kind::edit) SetWindowSubclass(hwnd_, double_click_subclass, 3, reinterpret_cast<DWORD_PTR>(this));
    // FALSE: no redraw now; the control is painted when it is first shown.
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(spec_.bold ? theme.bold : theme.normal), FALSE);
    // Progress is kept in percent, 0 to 100, the same range set_progress clamps to.
    if (spec_.kind == Kind::progress_bar) SendMessageW(hwnd_, PBM_SETRANGE32, 0, 100);
    // A limit of 0 sets the largest text length the edit box allows instead of its default.
    if (spec_.kind == Kind::multiline_edit || spec_.kind == Kind::edit) SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    // Done last, once kind, style and rectangle are final, because both the layer and the overlap
    // test depend on them.
    place_in_layer(hwnd_);
  });
}

Win32Control::~Win32Control() {
  if (picture_) DeleteObject(picture_);
}

void Win32Control::double_clicked() const {
  if (on_double_click_) on_double_click_();
}

// Stretches the whole bitmap over the item rectangle; HALFTONE keeps a scaled picture smooth.
void Win32Control::draw(const DRAWITEMSTRUCT& item) const {
  if (!picture_) return;
  const RECT& r = item.rcItem;
  BITMAP size{};
  GetObjectW(picture_, sizeof size, &size);
  HDC memory = CreateCompatibleDC(item.hDC);
  // The previous bitmap is put back before the memory DC is deleted, so picture_ is not left
  // selected into it.
  HGDIOBJ previous = SelectObject(memory, picture_);
  SetStretchBltMode(item.hDC, HALFTONE);
  StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, size.bmWidth, size.bmHeight,
             SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  // A picture button shows the keyboard focus the way other buttons do.
  if (spec_.kind == Kind::button && (item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT inner = r;
    // The focus rectangle lies 3 pixels inside the edge: a 40 by 40 button gets it from 3 to 37.
    InflateRect(&inner, -3, -3);
    DrawFocusRect(item.hDC, &inner);
  }
}

std::string Win32Control::text() const {
  return ui_.get<std::string>([&] {
    const int n = GetWindowTextLengthW(hwnd_);
    // One more character for the terminator that GetWindowTextW writes.
    std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd_, w.data(), n + 1);
    // The buffer is cut to the count GetWindowTextW actually copied, which can be less than the
    // length asked for first.
    w.resize(static_cast<std::size_t>(std::max(got, 0)));
    return from_wide(w);
  });
}

void Win32Control::set_text(std::string_view text) {
  const std::wstring w = to_wide(text);
  ui_.run([&] {
    SetWindowTextW(hwnd_, w.c_str());
    // A label drawn over the page background leaves the old text behind unless its area is repainted.
    if (spec_.kind == Kind::label) {
      RECT r{};
      GetWindowRect(hwnd_, &r);
      HWND parent = GetParent(hwnd_);
      // Two points: the rectangle's corners go from screen coordinates into the parent's client
      // area.
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
      InvalidateRect(parent, &r, TRUE);
      // Repaints at once, so the old text is gone before the call returns.
      UpdateWindow(parent);
    }
  });
}

bool Win32Control::enabled() const { return ui_.get<bool>([&] { return IsWindowEnabled(hwnd_) != 0; }); }
void Win32Control::set_enabled(bool enabled) { ui_.run([&] { EnableWindow(hwnd_, enabled); }); }

bool Win32Control::visible() const {
  return ui_.get<bool>([&] { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; });
}
void Win32Control::set_visible(bool visible) {
  ui_.run([&] {
    ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
    if (visible) {
      // The one shown last of the controls on top (two overlays in one place) is the one seen.
      if (spec_.on_top) insert_after(hwnd_, HWND_TOP);
      UpdateWindow(hwnd_);
    } else {
      HWND parent = GetParent(hwnd_);
      // A hidden control leaves the parent to repaint what it covered.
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
    // The colour is applied when the parent answers WM_CTLCOLORSTATIC or WM_CTLCOLORBTN, which
    // this repaint brings about.
    InvalidateRect(hwnd_, nullptr, TRUE);
  });
}

bool Win32Control::masked() const {
  return ui_.get<bool>([&] { return SendMessageW(hwnd_, EM_GETPASSWORDCHAR, 0, 0) != 0; });
}
void Win32Control::set_masked(bool masked) {
  ui_.run([&] {
    // 0 turns masking off; '*' is shown in place of each typed character.
    SendMessageW(hwnd_, EM_SETPASSWORDCHAR, masked ? L'*' : 0, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
  });
}

int Win32Control::progress() const {
  return ui_.get<int>([&] { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); });
}
void Win32Control::set_progress(int percent) {
  // Clamped, so -5 shows as 0 and 150 as 100.
  ui_.run([&] { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0); });
}

void Win32Control::on_enter(Handler handler) {
  ui_.run([&] {
    on_enter_ = std::move(handler);
    // A combo box's text is typed into its edit child.
    HWND edit = spec_.kind == Kind::combo_box ? GetWindow(hwnd_, GW_CHILD) : hwnd_;
    // Subclass id 1; a combo box with no edit child gets no Enter handling.
    if (edit) SetWindowSubclass(edit, enter_subclass, 1, reinterpret_cast<DWORD_PTR>(this));
  });
}

void Win32Control::enter_pressed() const {
  if (on_enter_) on_enter_();
}

void Win32Control::on_key(Handler handler) {
  ui_.run([&] {
    on_key_ = std::move(handler);
    // Installed on the control's own window, also for a combo box.
    SetWindowSubclass(hwnd_, key_subclass, 2, reinterpret_cast<DWORD_PTR>(this));
  });
}

void Win32Control::key_arrived() const {
  if (on_key_) on_key_();
}

void Win32Control::notify(WORD code) {
  // Maps the control's kind and the notification code to one of its handlers; a code its kind does
  // not use leaves handler null.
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
      // CBN_EDITCHANGE comes from typing, CBN_SELENDOK from a choice in the list; both count as a
      // change.
      handler = code == CBN_EDITCHANGE || code == CBN_SELENDOK ? &on_change_ : nullptr;
      break;
    default: break;
  }
  // A handler slot may exist yet hold no function, so both are checked before the call.
  if (handler && *handler) (*handler)();
}

// ---------------------------------------------------------------------------------------------
// Report lists

Win32ReportList::Win32ReportList(const UiThread& ui, const ListSpec& args, HWND parent, HFONT font)
    : ui_(ui), spec_(args) {
  ui_.run([&] {
    // LVS_OWNERDATA makes the list virtual: it keeps only a row count and asks for each cell
    // through LVN_GETDISPINFOW, answered by fill_cell.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                        (spec_.virtual_rows ? LVS_OWNERDATA : 0);
    hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, spec_.at.left,
                            spec_.at.top, spec_.at.width, spec_.at.height, parent, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    // Found again by list_of when the parent window handles WM_NOTIFY.
    SetPropW(hwnd_, list_property, this);
    place_in_layer(hwnd_);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A click anywhere in a row selects the whole row.
    ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    ListView_SetTextColor(hwnd_, colorref(spec_.text));
    ListView_SetTextBkColor(hwnd_, colorref(spec_.background));
    ListView_SetBkColor(hwnd_, colorref(spec_.background));
    // Column i shows sub-item i, so cell(row, i) reads the column of the i-th caption.
    for (std::size_t i = 0; i < spec_.columns.size(); ++i) {
      std::wstring caption = to_wide(spec_.columns[i].caption);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      column.cx = spec_.columns[i].width;
      column.pszText = caption.data();
      column.iSubItem = static_cast<int>(i);
      SendMessageW(hwnd_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
  });
}

int Win32ReportList::row_count() const {
  return ui_.get<int>([&] { return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0)); });
}

int Win32ReportList::add_row(const std::vector<std::string>& cells) {
  return ui_.get<int>([&] {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = INT_MAX;  // past the end: appends
    // An empty cell list still inserts a row, with an empty first column.
    std::wstring first = cells.empty() ? std::wstring() : to_wide(cells[0]);
    item.pszText = first.data();
    // The index returned is where the row actually went, which the sub-item texts below use.
    const int row = static_cast<int>(SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // The remaining cells go to sub-items 1 onwards of that same row.
    for (std::size_t column = 1; column < cells.size(); ++column) {
      std::wstring text = to_wide(cells[column]);
      LVITEMW sub{};
      sub.iSubItem = static_cast<int>(column);
      sub.pszText = text.data();
      SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
    return row;
  });
}

int Win32ReportList::add_rows(const std::vector<std::vector<std::string>>& rows) {
  return ui_.get<int>([&] {
    // The index of the first appended row, returned so callers can address the batch.
    const int first = static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
    // Redrawing stays off while rows go in; it is turned back on and the whole list repainted once
    // at the end.
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    // Room for every row at once, so the list does not grow its storage row by row.
    SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(first) + rows.size(), LVSICF_NOINVALIDATEALL);
    for (const auto& cells : rows) add_row(cells);  // on this thread already: runs in place
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
    return first;
  });
}

std::string Win32ReportList::cell(int row, int column) const {
  return ui_.get<std::string>([&] {
    // Virtual rows live in the source, not the control; with no source every cell reads as empty.
    if (spec_.virtual_rows) return source_ ? source_->cell(row, column) : std::string();
    // A fixed buffer of 4096 characters; longer text comes back cut to fit.
    std::wstring buffer(4096, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto n = SendMessageW(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // LVM_GETITEMTEXTW returns the number of characters copied, so the buffer shrinks to exactly
    // the text.
    buffer.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    return from_wide(buffer);
  });
}

void Win32ReportList::set_cell(int row, int column, std::string_view text) {
  // Virtual rows are not changed here: their text comes from the row source.
  if (spec_.virtual_rows) return;
  std::wstring wide = to_wide(text);
  ui_.run([&] {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = wide.data();
    SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  });
}

int Win32ReportList::find_row(int key_column, std::string_view key, int last_seen) const {
  // On the user-interface thread the calls inside run in place: the rows cannot change meanwhile.
  return ui_.get<int>([&] {
    const int rows = static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
    // find_keyed_row gets the row count, the caller's last_seen hint and a test that compares the
    // key column's cell with key.
    return find_keyed_row(rows, last_seen, [&](int row) { return cell(row, key_column) == key; });
  });
}

int Win32ReportList::set_cell_of(int key_column, std::string_view key, int last_seen, int column,
                                 std::string_view text) {
  return ui_.get<int>([&] {
    const int row = find_row(key_column, key, last_seen);
    // A negative row means no row had the key, and nothing is changed.
    if (row >= 0) set_cell(row, column, text);
    return row;
  });
}

void Win32ReportList::remove_row(int row) {
  // Virtual rows are not removed one at a time; show_rows replaces them as a whole.
  if (spec_.virtual_rows) return;
  ui_.run([&] { SendMessageW(hwnd_, LVM_DELETEITEM, static_cast<WPARAM>(row), 0); });
}

void Win32ReportList::clear() {
  ui_.run([&] {
    SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
    // Dropping the source leaves a virtual list with no cells to draw.
    source_.reset();
  });
}

void Win32ReportList::show_rows(std::shared_ptr<const RowSource> source) {
  // A list with stored rows copies every cell from the source now and keeps no reference to it.
  if (!spec_.virtual_rows) {
    clear();
    const int count = source ? source->row_count() : 0;
    for (int row = 0; row < count; ++row) {
      // One cell per column of the spec, so the source is asked for exactly that many cells of
      // each row.
      std::vector<std::string> cells(spec_.columns.size());
      for (std::size_t column = 0; column < cells.size(); ++column) cells[column] = source->cell(row, static_cast<int>(column));
      add_row(cells);
    }
    return;
  }
  ui_.run([&] {
    source_ = std::move(source);
    const int count = source_ ? source_->row_count() : 0;
    // For virtual rows only the count is set; cells are asked of source_ as they are drawn, so a
    // source of 500 rows sets the count to 500 and fill_cell runs only for the rows on screen.
    SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    // Scrolls back to the first row.
    if (count > 0) SendMessageW(hwnd_, LVM_ENSUREVISIBLE, 0, FALSE);
    InvalidateRect(hwnd_, nullptr, TRUE);
  });
}

void Win32ReportList::fill_cell(NMLVDISPINFOW& request) const {
  LVITEMW& item = request.item;
  // Nothing is written for a request that is not for text or gives no buffer.
  if (!source_ || !(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  const std::wstring text = to_wide(source_->cell(item.iItem, item.iSubItem));
  // Room for cchTextMax - 1 characters plus the terminator: with cchTextMax 260, a 300-character
  // cell is cut to 259.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
  std::copy_n(text.data(), n, item.pszText);
  item.pszText[n] = L'\0';
}

std::vector<int> Win32ReportList::selected_rows() const {
  return ui_.get<std::vector<int>>([&] {
    std::vector<int> rows;
    // LVM_GETNEXTITEM from -1 finds the first selected row, then each one after the last found,
    // until it returns -1.
    for (int row = -1; (row = static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                             LVNI_SELECTED))) >= 0;) {
      rows.push_back(row);
    }
    return rows;
  });
}

void Win32ReportList::notify(const NMHDR& header) const {
  // Only right clicks are handled, and the handler gets no position or row.
  if (header.code == static_cast<UINT>(NM_RCLICK) && on_right_click_) on_right_click_();
}

// ---------------------------------------------------------------------------------------------
// Pages

class Win32Window::Pages final : public PageArea {
public:
  // A page is a child window of the top-level window; controls added to it are still owned by the
  // window through add_to.
  class Page final : public Container {
  public:
    Page(Win32Window& window, HWND hwnd) : window_(window), hwnd_(hwnd) {}
    Control& add(const ControlSpec& args) override { return window_.add_to(hwnd_, args); }
    ReportList& add_list(const ListSpec& args) override { return window_.add_list_to(hwnd_, args); }
    HWND hwnd() const { return hwnd_; }

  private:
    Win32Window& window_;
    HWND hwnd_;
  };

  Pages(Win32Window& window, Rect at, std::size_t count) : window_(window) {
    for (std::size_t i = 0; i < count; ++i) {
      // Every page covers the same rectangle and only the first starts shown; the window pointer
      // is the creation parameter, so window_proc routes page messages to the same Win32Window.
      HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, page_class, L"", WS_CHILD | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0),
                                  at.left, at.top, at.width, at.height, window.hwnd(), nullptr,
                                  GetModuleHandleW(nullptr), &window);
      pages_.push_back(std::make_unique<Page>(window, page));
    }
  }
  int page_count() const override { return static_cast<int>(pages_.size()); }
  // at() throws for an index out of range.
  Container& page(int index) override { return *pages_.at(static_cast<std::size_t>(index)); }
  // The focus never stays on a page that is hidden: while it is anywhere in the window, it moves
  // to the first tab stop of the page shown, or to the window when that page has none. (Keys
  // typed into a hidden control would change what the user cannot see.)
  void select(int index) override {
    // An index out of range is ignored and the current page stays shown.
    if (index < 0 || index >= page_count()) return;
    window_.toolkit_.ui().run([&] {
      selected_ = index;
      const HWND shown = pages_[static_cast<std::size_t>(index)]->hwnd();
      // The new page is shown before the others are hidden.
      ShowWindow(shown, SW_SHOW);
      for (const auto& page : pages_) {
        if (page->hwnd() != shown) ShowWindow(page->hwnd(), SW_HIDE);
      }
      const HWND window = window_.hwnd();
      const HWND focus = GetFocus();
      // The focus is moved only when it is inside this window; focus in another window is left
      // alone.
      if (focus && (focus == window || IsChild(window, focus))) {
        const HWND first = first_tab_stop(shown);
        SetFocus(first ? first : window);
      }
    });
  }
  int selected() const override {
    return window_.toolkit_.ui().get<int>([&] { return selected_; });
  }

private:
  Win32Window& window_;
  std::vector<std::unique_ptr<Page>> pages_;
  int selected_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Windows

Win32Window::Win32Window(Win32Toolkit& toolkit, const WindowSpec& args) : toolkit_(toolkit), spec_(args) {
  toolkit_.ui().run([&] {
    background_ = CreateSolidBrush(colorref(spec_.background));
    // A frameless window is a popup with a thin border; only it clips its children when painting.
    const DWORD style = spec_.framed ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)
                                     : (WS_POPUP | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
    RECT r{0, 0, spec_.width, spec_.height};
    // Turns the wanted client size into the outer size for this style.
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_CONTROLPARENT);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // An owned window is centred over its owner and has no taskbar button of its own.
    HWND owner = spec_.owner ? static_cast<const Win32Window*>(spec_.owner)->hwnd() : nullptr;
    // Without an owner, a centred window is centred over the primary screen.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &area);
    // Example: a 400-pixel-wide window over a 1920-pixel screen starts at x = 760.
    const int x = spec_.centered ? area.left + (area.right - area.left - width) / 2 : CW_USEDEFAULT;
    const int y = spec_.centered ? area.top + (area.bottom - area.top - height) / 2 : CW_USEDEFAULT;
    // WS_EX_NOACTIVATE keeps a window from being activated when it is shown or clicked.
    const DWORD ex_style =
        WS_EX_CONTROLPARENT | (owner ? 0 : WS_EX_APPWINDOW) | (spec_.activates ? 0 : WS_EX_NOACTIVATE);
    // this is the creation parameter, which window_proc stores at WM_NCCREATE for every later
    // message.
    hwnd_ = CreateWindowExW(ex_style, window_class, to_wide(spec_.caption).c_str(), style, x, y, width, height, owner,
                            nullptr, GetModuleHandleW(nullptr), this);
    // Counted once the window exists; WM_DESTROY counts it down through window_destroyed.
    toolkit_.window_opened();
  });
}

Win32Window::~Win32Window() {
  toolkit_.ui().run([&] {
    // The window may already be gone after a close; destroying it here sends WM_DESTROY, which
    // counts it down.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    DeleteObject(background_);
  });
}

Control& Win32Window::add(const ControlSpec& args) { return add_to(hwnd_, args); }
ReportList& Win32Window::add_list(const ListSpec& args) { return add_list_to(hwnd_, args); }

ReportList& Win32Window::add_list_to(HWND parent, const ListSpec& args) {
  auto list = std::make_unique<Win32ReportList>(toolkit_.ui(), args, parent, toolkit_.theme().normal);
  Win32ReportList& ref = *list;
  // The object is built on the caller's thread, its constructor reaching the user-interface thread
  // itself; the vector is changed only there, and the returned reference stays valid because the
  // unique_ptr keeps the object in place when the vector grows.
  toolkit_.ui().run([&] { lists_.push_back(std::move(list)); });
  return ref;
}

Control& Win32Window::add_to(HWND parent, const ControlSpec& args) {
  auto control = std::make_unique<Win32Control>(toolkit_.ui(), *this, args, parent, toolkit_.theme());
  Win32Control& ref = *control;
  toolkit_.ui().run([&] { controls_.push_back(std::move(control)); });
  return ref;
}

std::string Win32Window::caption() const { return spec_.caption; }

int Win32Window::left() const {
  return toolkit_.ui().get<int>([&] {
    RECT r{};
    // The outer rectangle in screen coordinates, frame included, as for the other three getters.
    GetWindowRect(hwnd_, &r);
    return static_cast<int>(r.left);
  });
}

int Win32Window::top() const {
  return toolkit_.ui().get<int>([&] {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return static_cast<int>(r.top);
  });
}

int Win32Window::width() const {
  return toolkit_.ui().get<int>([&] {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return static_cast<int>(r.right - r.left);
  });
}

int Win32Window::height() const {
  return toolkit_.ui().get<int>([&] {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return static_cast<int>(r.bottom - r.top);
  });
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
    // The owner is disabled while this window is open and remembered, so that release_owner can
    // enable it again.
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    if (owner && IsWindowEnabled(owner)) {
      EnableWindow(owner, FALSE);
      disabled_owner_ = owner;
    }
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    // Stays in a nested loop here until the window is destroyed.
    toolkit_.run_until_closed(hwnd_);
    // Usually already done at WM_CLOSE or WM_DESTROY; a second call returns at once.
    release_owner();
  });
}

void Win32Window::release_owner() {
  if (!disabled_owner_) return;
  EnableWindow(disabled_owner_, TRUE);
  // Activation goes to the owner before this window disappears, so the owner comes back to the
  // front.
  if (GetActiveWindow() == hwnd_) SetActiveWindow(disabled_owner_);
  disabled_owner_ = nullptr;
}

void Win32Window::give_rounded_shape(HWND hwnd) const {
  RECT r{};
  GetWindowRect(hwnd, &r);
  // The region leaves out its right and bottom edges, so 1 is added to cover the whole window.
  HRGN region = CreateRoundRectRgn(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, spec_.corner_ellipse,
                                   spec_.corner_ellipse);
  // From here the system owns the region.
  if (region && !SetWindowRgn(hwnd, region, TRUE)) DeleteObject(region);
}

void Win32Window::minimize() {
  toolkit_.ui().run([&] { ShowWindow(hwnd_, SW_MINIMIZE); });
}

void Win32Window::close() {
  toolkit_.ui().run([&] {
    // WM_CLOSE runs on_close_, enables the owner and destroys the window through handle().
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

PageArea& Win32Window::add_page_area(Rect at, const std::vector<std::string>& captions) {
  toolkit_.ui().run([&] { pages_ = std::make_unique<Pages>(*this, at, captions.size()); });
  return *pages_;
}

void Win32Window::add_menu(const std::string& caption, const std::vector<MenuItem>& items) {
  toolkit_.ui().run([&] { menus_[caption] = items; });
}

void Win32Window::show_menu(const std::string& caption) {
  toolkit_.ui().run([&] {
    const auto it = menus_.find(caption);
    if (it == menus_.end()) return;
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      // Menu ids are the item index plus 1, because TrackPopupMenu returns 0 when nothing is
      // chosen.
      AppendMenuW(menu, MF_STRING, i + 1, to_wide(it->second[i].caption).c_str());
    }
    POINT at{};
    GetCursorPos(&at);
    // The window has to be in the foreground for the menu to close when the user clicks elsewhere.
    SetForegroundWindow(hwnd_);
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, at.x, at.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    if (chosen > 0) {
      // Copied, so the handler still runs even if it changes menus_.
      const Handler handler = it->second[static_cast<std::size_t>(chosen - 1)].on_click;
      if (handler) handler();
    }
  });
}

void Win32Window::on_drop_files(const Control* target, DropFilesHandler handler) {
  toolkit_.ui().run([&] {
    // A null target stands for the whole window; handlers are kept in the order registered.
    drop_handlers_.emplace_back(target, std::move(handler));
    accept_drops();
  });
}

void Win32Window::on_drop_text(DropTextHandler handler) {
  toolkit_.ui().run([&] {
    drop_text_handler_ = std::move(handler);
    accept_drops();
  });
}

void Win32Window::after(int ms, Handler handler) {
  toolkit_.ui().run([&] {
    // Each call takes a new id, so timers do not replace one another.
    const UINT_PTR id = next_timer_++;
    timers_[id] = std::move(handler);
    // Fires once: WM_TIMER kills the timer before it runs the handler.
    SetTimer(hwnd_, id, static_cast<UINT>(ms), nullptr);
  });
}

void Win32Window::drop_files(const std::vector<std::string>& paths, POINT at) {
  // A visible group box registered as a target takes the drops that land inside it.
  const DropFilesHandler* chosen = nullptr;
  for (const auto& [target, handler] : drop_handlers_) {
    if (target == nullptr) {
      // The first whole-window handler is the fallback when no box contains the point.
      if (!chosen) chosen = &handler;
      continue;
    }
    const auto* box = static_cast<const Win32Control*>(target);
    if (!IsWindowVisible(box->hwnd())) continue;
    RECT r{};
    GetWindowRect(box->hwnd(), &r);
    // The box rectangle goes into the window's client coordinates, the ones at is given in.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    if (PtInRect(&r, at)) {
      chosen = &handler;
      break;
    }
  }
  if (chosen && *chosen) (*chosen)(paths);
}

void Win32Window::drop_text(const std::string& text) {
  if (drop_text_handler_) drop_text_handler_(text);
}

void Win32Window::accept_drops() {
  // Drops from the shell through WM_DROPFILES and through the OLE DropTarget are both taken; the
  // target is made once per window.
  DragAcceptFiles(hwnd_, TRUE);
  if (!drop_target_) {
    drop_target_ = new DropTarget(*this);
    if (RegisterDragDrop(hwnd_, drop_target_) != S_OK) {
      // When registration fails the reference is released, and only WM_DROPFILES drops arrive.
      drop_target_->Release();
      drop_target_ = nullptr;
    }
  }
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE carries the Win32Window given to CreateWindowExW; messages that come before it
  // find no object and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  try {
    return self->handle(hwnd, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

LRESULT Win32Window::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Pages share this procedure; hwnd_ is still null while the top-level window is being created,
  // and messages then count as top-level.
  const bool top_level = hwnd == hwnd_ || hwnd_ == nullptr;
  switch (message) {
    case WM_COMMAND:
      // A control's notification reaches its parent with the control's handle in lparam and the
      // code in the high word of wparam.
      if (Win32Control* control = control_of(reinterpret_cast<HWND>(lparam))) control->notify(HIWORD(wparam));
      return 0;
    case WM_NOTIFY: {
      // A list notifies its parent of every row it inserts or deletes; finding the list object
      // (a window property, a round trip to the server under Wine) is kept for the codes handled.
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      const auto code = header->code;
      if (code == static_cast<UINT>(LVN_GETDISPINFOW) || code == static_cast<UINT>(NM_RCLICK)) {
        if (const Win32ReportList* list = list_of(header->hwndFrom)) {
          if (code == static_cast<UINT>(LVN_GETDISPINFOW)) {
            list->fill_cell(*reinterpret_cast<NMLVDISPINFOW*>(lparam));
          } else {
            list->notify(*header);
          }
        }
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      Win32Control* control = control_of(reinterpret_cast<HWND>(lparam));
      const bool boxed = control && control->boxed();
      // Controls with no Win32Control behind them get light grey text.
      SetTextColor(dc, colorref(control ? control->color() : Color{236, 236, 236}));
      SetBkColor(dc, colorref(boxed ? toolkit_.theme().boxed_background : spec_.background));
      // The brush paints the control's background; shared brushes are returned because the system
      // uses them after the call.
      return reinterpret_cast<LRESULT>(boxed ? toolkit_.theme().boxed_brush : background_);
    }
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, background_);
      // 1 tells the system the background is painted.
      return 1;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (const Win32Control* control = control_of(item->hwndItem)) {
        control->draw(*item);
        return TRUE;
      }
      break;
    }
    default: break;
  }
  // Page windows stop here; what follows is for the top-level window only.
  if (!top_level) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST: {
      // A window without a frame is moved by dragging its top strip.
      const LRESULT hit = DefWindowProcW(hwnd, message, wparam, lparam);
      if (hit != HTCLIENT || spec_.framed) return hit;
      // The coordinates are signed 16-bit values, negative on monitors left of or above the
      // primary one.
      POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ScreenToClient(hwnd, &at);
      return at.y < drag_strip_height ? HTCAPTION : hit;
    }
    case WM_TIMER: {
      // Every timer here is one-shot.
      KillTimer(hwnd, wparam);
      const auto it = timers_.find(wparam);
      if (it != timers_.end()) {
        // Moved out and erased before it runs, so the handler can call after() again.
        const Handler handler = std::move(it->second);
        timers_.erase(it);
        if (handler) handler();
      }
      return 0;
    }
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wparam);
      POINT at{};
      DragQueryPoint(drop, &at);
      const auto paths = dropped_paths(drop);
      // The paths are copied out first, because DragFinish frees the drop handle.
      DragFinish(drop);
      drop_files(paths, at);
      return 0;
    }
    case WM_SIZE:
      if (spec_.corner_ellipse > 0) give_rounded_shape(hwnd);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_CLOSE:
      // closing_ keeps a second WM_CLOSE, one sent from on_close_ among them, from running the
      // handler twice.
      if (closing_) return 0;
      closing_ = true;
      if (on_close_) on_close_();
      // The owner is enabled before the window is destroyed, so activation can return to it.
      release_owner();
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      release_owner();
      if (drop_target_) {
        RevokeDragDrop(hwnd);
        drop_target_->Release();
        drop_target_ = nullptr;
      }
      // Counts the window down, which may post the quit that ends run_message_loop.
      toolkit_.window_destroyed();
      return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

// ---------------------------------------------------------------------------------------------
// Toolkit

Win32Toolkit::Win32Toolkit() {
  // Drag and drop between programs needs OLE on the window thread.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Both classes use the same procedure, which finds its Win32Window through GWLP_USERDATA.
  for (const wchar_t* cls : {window_class, page_class}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Win32Window::window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The program's icon resource 1.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = cls;
    RegisterClassExW(&wc);
  }
  const std::wstring face = pick_font_face();
  // Fixed pixel sizes of 13 and 15, not scaled for the screen's resolution.
  theme_.normal = make_font(face, 13, FW_NORMAL);
  theme_.bold = make_font(face, 15, FW_BOLD);
  theme_.boxed_brush = CreateSolidBrush(colorref(theme_.boxed_background));
}

Win32Toolkit::~Win32Toolkit() {
  OleUninitialize();
  DeleteObject(theme_.normal);
  DeleteObject(theme_.bold);
  DeleteObject(theme_.boxed_brush);
}

std::unique_ptr<Window> Win32Toolkit::create_window(const WindowSpec& args) {
  return std::make_unique<Win32Window>(*this, args);
}

std::vector<Rect> Win32Toolkit::monitors() const {
  std::vector<Rect> areas;
  ui_.run([&] {
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
          MONITORINFO info{};
          info.cbSize = sizeof info;
          if (GetMonitorInfoW(monitor, &info)) {
            const RECT& r = info.rcWork;
            reinterpret_cast<std::vector<Rect>*>(found)->push_back(
                {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                 static_cast<int>(r.bottom - r.top)});
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
  });
  return areas;
}

void Win32Toolkit::window_destroyed() {
  if (--open_windows_ <= 0 && loop_running_) PostQuitMessage(0);
}

namespace {

// WM_KEYFIRST to WM_KEYLAST covers key-downs, key-ups and the character messages made from them.
bool is_key_message(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// Keyboard navigation between a window's controls, then the usual dispatch.
//
// A key meant for a control the user cannot reach (on a hidden page, under a disabled parent) is
// dropped and the focus goes to the window itself. The dialog navigation must never see such a
// key: looking for the control whose access key it is, it walks the window's controls from the
// focused one onwards, entering only shown and enabled parents, until it comes back to where it
// started, which it never does from inside a hidden page: the window would hang there for good.
void dispatch(MSG& msg) {
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  // Only keys sent to child windows are checked; messages to the top-level window itself pass on.
  if (root && msg.hwnd != root && is_key_message(msg.message) && !reachable(msg.hwnd, root)) {
    SetFocus(root);
    return;
  }
  // IsDialogMessageW handles Tab, the arrows, Enter and access keys for the window; a message it
  // takes is not dispatched again.
  if (root && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

int Win32Toolkit::run_message_loop() {
  // With no window open no WM_DESTROY would ever post a quit, so the loop would never end.
  if (open_windows_ <= 0) return 0;
  loop_running_ = true;
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) dispatch(msg);
  loop_running_ = false;
  // The wParam of WM_QUIT is the exit code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

void Win32Toolkit::run_until_closed(HWND window) {
  MSG msg{};
  while (IsWindow(window)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The WM_QUIT was taken from the queue here, so it is posted again with the same code to end
      // the outer loop too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // GetMessageW failed, and the nested loop gives up.
    if (got < 0) return;
    dispatch(msg);
  }
}

}  // namespace quillet::ui::win32
