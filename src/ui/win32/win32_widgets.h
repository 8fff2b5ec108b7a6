// The widget layer over real Win32 controls.
#pragma once

#include "ui/widgets.h"
#include "ui/win32/ui_thread.h"

#include <map>
#include <memory>

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

namespace quillet::ui::win32 {

class Win32Window;

// Fonts and brushes shared by every window of the toolkit.
struct Theme {
  HFONT normal = nullptr;
  HFONT bold = nullptr;
  HBRUSH boxed_brush = nullptr;
  Color boxed_background{34, 44, 52};
};

class Win32Control final : public Control {
public:
  Win32Control(const UiThread& ui, Win32Window& owner, const ControlSpec& args, HWND parent, const Theme& theme);
  ~Win32Control() override;
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  Kind kind() const override { return spec_.kind; }
  std::string name() const override { return spec_.name; }
  std::string text() const override;
  void set_text(std::string_view text) override;
  bool enabled() const override;
  void set_enabled(bool enabled) override;
  bool visible() const override;
  void set_visible(bool visible) override;
  bool checked() const override;
  void set_checked(bool checked) override;
  Color color() const override;
  void set_color(Color color) override;
  bool masked() const override;
  void set_masked(bool masked) override;
  int progress() const override;
  void set_progress(int percent) override;
  void on_click(Handler handler) override { on_click_ = std::move(handler); }
  void on_change(Handler handler) override { on_change_ = std::move(handler); }
  void on_enter(Handler handler) override;
  void on_key(Handler handler) override;
  void on_double_click(Handler handler) override { on_double_click_ = std::move(handler); }

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] bool boxed() const { return spec_.boxed; }
  [[nodiscard]] bool on_top() const { return spec_.on_top; }
  // A WM_COMMAND notification for this control, on the user-interface thread.
  void notify(WORD code);
  void enter_pressed() const;
  void key_arrived() const;
  void double_clicked() const;
  // Pictures and picture buttons: WM_DRAWITEM, on the user-interface thread.
  void draw(const DRAWITEMSTRUCT& item) const;

private:
  const UiThread& ui_;
  ControlSpec spec_;
  HWND hwnd_ = nullptr;
  HBITMAP picture_ = nullptr;
  Handler on_click_;
  Handler on_change_;
  Handler on_enter_;
  Handler on_key_;
  Handler on_double_click_;
};

class Win32ReportList final : public ReportList {
public:
  Win32ReportList(const UiThread& ui, const ListSpec& args, HWND parent, HFONT font);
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

private:
  const UiThread& ui_;
  ListSpec spec_;
  HWND hwnd_ = nullptr;
  Handler on_right_click_;
  std::shared_ptr<const RowSource> source_;  // lists with virtual rows
};

class Win32Toolkit;

class Win32Window final : public Window {
public:
  Win32Window(Win32Toolkit& toolkit, const WindowSpec& args);
  ~Win32Window() override;

  Control& add(const ControlSpec& args) override;
  ReportList& add_list(const ListSpec& args) override;
  std::string caption() const override;
  int left() const override;
  int top() const override;
  int width() const override;
  int height() const override;
  void move_to(int left, int top) override;
  void show() override;
  void show_modal() override;
  void minimize() override;
  void close() override;
  bool is_open() const override;
  void set_topmost(bool topmost) override;
  bool topmost() const override;
  PageArea& add_page_area(Rect at, const std::vector<std::string>& captions) override;
  void add_menu(const std::string& caption, const std::vector<MenuItem>& items) override;
  void show_menu(const std::string& caption) override;
  void on_drop_files(const Control* target, DropFilesHandler handler) override;
  void on_drop_text(DropTextHandler handler) override;
  void on_close(Handler handler) override { on_close_ = std::move(handler); }
  void after(int ms, Handler handler) override;

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  Control& add_to(HWND parent, const ControlSpec& args);
  ReportList& add_list_to(HWND parent, const ListSpec& args);
  // The shared window procedure of top-level windows and their pages.
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);

private:
  class Pages;
  LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  friend class DropTarget;
  void accept_drops();
  // Files dropped at a point of the window's client area.
  void drop_files(const std::vector<std::string>& paths, POINT at);
  void drop_text(const std::string& text);
  void give_rounded_shape(HWND hwnd) const;
  // A modal window enables its owner again as it goes, before the system picks the next active window.
  void release_owner();

  Win32Toolkit& toolkit_;
  WindowSpec spec_;
  HWND hwnd_ = nullptr;
  HBRUSH background_ = nullptr;
  std::vector<std::unique_ptr<Win32Control>> controls_;
  std::vector<std::unique_ptr<Win32ReportList>> lists_;
  std::unique_ptr<Pages> pages_;
  std::map<std::string, std::vector<MenuItem>, std::less<>> menus_;
  std::vector<std::pair<const Control*, DropFilesHandler>> drop_handlers_;
  DropTextHandler drop_text_handler_;
  IDropTarget* drop_target_ = nullptr;
  std::map<UINT_PTR, Handler> timers_;
  UINT_PTR next_timer_ = 1;
  Handler on_close_;
  bool closing_ = false;
  HWND disabled_owner_ = nullptr;
};

class Win32Toolkit final : public Toolkit {
public:
  Win32Toolkit();
  ~Win32Toolkit() override;
  std::unique_ptr<Window> create_window(const WindowSpec& args) override;
  std::vector<Rect> monitors() const override;

  // Runs until a window is destroyed while no other window of the program is open;
  // returns at once when none is open.
  int run_message_loop();
  // Handles messages until the window is gone (a modal window's loop); a quit request met on the
  // way is passed on to the outer loop.
  void run_until_closed(HWND window);

  [[nodiscard]] const UiThread& ui() const { return ui_; }
  [[nodiscard]] const Theme& theme() const { return theme_; }
  void window_opened() { ++open_windows_; }
  void window_destroyed();

private:
  UiThread ui_;
  Theme theme_;
  int open_windows_ = 0;
  bool loop_running_ = false;
};

}  // namespace quillet::ui::win32
