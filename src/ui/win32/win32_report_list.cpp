/*
 * Puts a report-view list control behind the widget layer's ReportList. Either the control stores
 * the rows, which are added and edited with list-view messages, or, with virtual_rows, it only
 * holds a count. In that case the text comes from a RowSource, which fill_cell copies into the
 * control's requests. Every public call crosses to the user-interface thread through ui_, and of()
 * finds this object from its handle through a window property.
 */
#include "ui/win32/win32_report_list.h"

#include "ui/win32/keyboard_reach.h"

#include "platform/win32/wide.h"
#include "ui/dpi_scale.h"
#include "ui/win32/control_layers.h"
#include "ui/win32/win32_theme.h"

#include <algorithm>
#include <climits>

namespace quillet::ui::win32 {
namespace {

using platform::win32::from_wide;
using platform::win32::to_wide;

constexpr wchar_t list_property[] = L"QuilletList";

}  // namespace

Win32ReportList::Win32ReportList(const UiThread& ui, const ListSpec& args, HWND parent, HFONT font)
    : ui_(ui), spec_(args) {
  ui_.run([&] {
    // LVS_OWNERDATA makes the list virtual: it keeps only a row count and asks for each cell's
    // text when it draws, and fill_cell answers.
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                        (spec_.virtual_rows ? LVS_OWNERDATA : 0);
    // The place is used here as given, in 96-dpi pixels; apply_dpi scales it and the column widths
    // once a dpi is applied.
    hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, spec_.at.left,
                            spec_.at.top, spec_.at.width, spec_.at.height, parent, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
    SetPropW(hwnd_, list_property, this);
    take_keyboard_place(hwnd_);
    place_in_layer(hwnd_);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    ListView_SetTextColor(hwnd_, colorref(spec_.text));
    ListView_SetTextBkColor(hwnd_, colorref(spec_.background));
    // Text background and control background both take spec_.background, so the rows and the empty
    // area below them match.
    ListView_SetBkColor(hwnd_, colorref(spec_.background));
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

void Win32ReportList::apply_dpi(int dpi, HFONT font) {
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // The font is applied even when the dpi is unchanged; place and column widths are redone only
  // when the dpi differs.
  if (dpi == dpi_) return;
  dpi_ = dpi;
  const Rect at = scale(spec_.at, dpi_);
  SetWindowPos(hwnd_, nullptr, at.left, at.top, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
  for (std::size_t i = 0; i < spec_.columns.size(); ++i) {
    ListView_SetColumnWidth(hwnd_, static_cast<int>(i), scale(spec_.columns[i].width, dpi_));
  }
}

Win32ReportList* Win32ReportList::of(HWND hwnd) {
  return hwnd ? static_cast<Win32ReportList*>(GetPropW(hwnd, list_property)) : nullptr;
}

int Win32ReportList::row_count() const {
  return ui_.get<int>([&] { return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0)); });
}

int Win32ReportList::add_row(const std::vector<std::string>& cells) {
  return ui_.get<int>([&] {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = INT_MAX;  // past the end: appends
    // An empty cells vector still adds a row, with empty text.
    std::wstring first = cells.empty() ? std::wstring() : to_wide(cells[0]);
    item.pszText = first.data();
    // The returned index is where the row actually went, and the other cells are set on that row.
    const int row = static_cast<int>(SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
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
    // Returns the index of the first new row: with 10 rows already there and 3 added, it returns
    // 10, and the new rows are 10 to 12.
    const int first = static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
    // Redraw is off while the rows go in, so the list paints once at the end, through
    // InvalidateRect.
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
    // A virtual list holds no text itself, so the source is asked; with no source the cell is
    // empty.
    if (spec_.virtual_rows) return source_ ? source_->cell(row, column) : std::string();
    // Text longer than 4095 characters comes back cut, since cchTextMax bounds what the control
    // copies.
    std::wstring buffer(4096, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const auto n = SendMessageW(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    buffer.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    return from_wide(buffer);
  });
}

void Win32ReportList::set_cell(int row, int column, std::string_view text) {
  // A virtual list takes its text from the source, so edits are ignored, as are row removals
  // below.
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
    return find_keyed_row(rows, last_seen, [&](int row) { return cell(row, key_column) == key; });
  });
}

int Win32ReportList::set_cell_of(int key_column, std::string_view key, int last_seen, int column,
                                 std::string_view text) {
  return ui_.get<int>([&] {
    // A negative row means no row has the key, and nothing is written.
    const int row = find_row(key_column, key, last_seen);
    if (row >= 0) set_cell(row, column, text);
    return row;
  });
}

void Win32ReportList::remove_row(int row) {
  if (spec_.virtual_rows) return;
  ui_.run([&] { SendMessageW(hwnd_, LVM_DELETEITEM, static_cast<WPARAM>(row), 0); });
}

void Win32ReportList::clear() {
  ui_.run([&] {
    SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
    // The source is dropped too, so cell then returns empty text and fill_cell leaves requests
    // unanswered.
    source_.reset();
  });
}

void Win32ReportList::show_rows(std::shared_ptr<const RowSource> source) {
  // A list that stores its rows copies every cell of the source now and does not keep the source.
  if (!spec_.virtual_rows) {
    clear();
    const int count = source ? source->row_count() : 0;
    for (int row = 0; row < count; ++row) {
      std::vector<std::string> cells(spec_.columns.size());
      for (std::size_t column = 0; column < cells.size(); ++column) cells[column] = source->cell(row, static_cast<int>(column));
      add_row(cells);
    }
    return;
  }
  ui_.run([&] {
    // The virtual list keeps the source and learns only its row count; cells are read as they are
    // drawn.
    source_ = std::move(source);
    const int count = source_ ? source_->row_count() : 0;
    SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    // Scrolls back to the first row, so a list that was scrolled down in the old rows shows the
    // top of the new ones.
    if (count > 0) SendMessageW(hwnd_, LVM_ENSUREVISIBLE, 0, FALSE);
    InvalidateRect(hwnd_, nullptr, TRUE);
  });
}

void Win32ReportList::fill_cell(NMLVDISPINFOW& request) const {
  LVITEMW& item = request.item;
  // Requests that want no text, give no buffer or give no room are left as they are.
  if (!source_ || !(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  const std::wstring text = to_wide(source_->cell(item.iItem, item.iSubItem));
  // One place is kept for the terminator: with cchTextMax 5 and a 9-character cell, 4 characters
  // are copied and the fifth place gets the zero.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
  std::copy_n(text.data(), n, item.pszText);
  item.pszText[n] = L'\0';
}

std::vector<int> Win32ReportList::selected_rows() const {
  return ui_.get<std::vector<int>>([&] {
    std::vector<int> rows;
    // Starting at -1 makes LVM_GETNEXTITEM search from the first row. Each index found starts the
    // next search, until the message returns -1.
    for (int row = -1; (row = static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                             LVNI_SELECTED))) >= 0;) {
      rows.push_back(row);
    }
    return rows;
  });
}

void Win32ReportList::notify(const NMHDR& header) const {
  // Only a right click is handled; every other list notification is ignored here.
  if (header.code == static_cast<UINT>(NM_RCLICK) && on_right_click_) on_right_click_();
}

}  // namespace quillet::ui::win32
