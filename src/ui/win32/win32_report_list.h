// A report list of the widget layer over a list-view control in report view, with its rows held
// by the control or, for virtual rows, asked of a row source as they are drawn.
#pragma once

#include "ui/widgets.h"
#include "ui/win32/ui_thread.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>

namespace quillet::ui::win32 {

class Win32ReportList final : public ReportList {
public:
  // Made at 96 dots per inch (args in pixels there); apply_dpi() moves it to another resolution.
  Win32ReportList(const UiThread& ui, const ListSpec& args, HWND parent, HFONT font);

  // The list made on hwnd, or nullptr for a window that is not one of ours.
  [[nodiscard]] static Win32ReportList* of(HWND hwnd);

  std::string name() const override { return spec_.name; }
  int row_count() const override;
  int add_row(const std::vector<std::string>& cells) override;
  int add_rows(const std::vector<std::vector<std::string>>& rows) override;
  std::string cell(int row, int column) const override;
  void set_cell(int row, int column, std::string_view text) override;
  int find_row(int key_column, std::string_view key, int last_seen) const override;
  int set_cell_of(int key_column, std::string_view key, int last_seen, int column, std::string_view text) override;
  void remove_row(int row) override;
  void clear() override;
  std::vector<int> selected_rows() const override;
  void on_right_click(Handler handler) override { on_right_click_ = std::move(handler); }
  void show_rows(std::shared_ptr<const RowSource> source) override;

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  // A WM_NOTIFY notification for this list, on the user-interface thread.
  void notify(const NMHDR& header) const;
  // A list with virtual rows asks for the text of a cell it is about to draw.
  void fill_cell(NMLVDISPINFOW& request) const;
  // Places and sizes the list and its columns for a window shown at dpi, with that window's font,
  // on the user-interface thread.
  void apply_dpi(int dpi, HFONT font);

private:
  const UiThread& ui_;
  ListSpec spec_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  Handler on_right_click_;
  std::shared_ptr<const RowSource> source_;  // lists with virtual rows
};

}  // namespace quillet::ui::win32
