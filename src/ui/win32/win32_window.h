// A window of the widget layer: a top-level window that owns its controls, lists and page area,
// its menus, drop handlers and timers. One window procedure serves it and its pages.
#pragma once

#include "ui/widgets.h"
#include "ui/win32/win32_control.h"
#include "ui/win32/win32_page_area.h"
#include "ui/win32/win32_report_list.h"

#include <windows.h>
#include <ole2.h>

#include <map>
#include <memory>
#include <optional>

namespace quillet::ui::win32 {

class Win32Toolkit;

// The window classes of top-level windows and of pages; Win32Window::window_proc serves both.
inline constexpr wchar_t window_class_name[] = L"QuilletWindow";
inline constexpr wchar_t page_class_name[] = L"QuilletPage";
void register_window_classes();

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
  void bring_to_front() override;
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
  void on_shortcut(const Shortcut& shortcut, Handler handler) override;
  void after(int ms, Handler handler) override;

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  // The window of ours whose top-level window is root, or nullptr.
  [[nodiscard]] static Win32Window* of(HWND root);

  // Keys (dialog_keys.h), on the user-interface thread. A shortcut of the window: true when taken.
  bool take_shortcut(const MSG& msg);
  // Enter away from a button: clicks the default button of the page that holds focus (of the
  // page shown when the focus is on the window itself), else of the window.
  void press_default_button(HWND focus);
  // A button or link label worked from the keyboard; a menu it opens shows beside it.
  void click_from_keyboard(HWND control);
  // Shift+F10 or the Menu key on a list: its context menu, beside it.
  void context_menu_from_keyboard(HWND list);
  void escape();
  Control& add_to(HWND parent, const ControlSpec& args);
  ReportList& add_list_to(HWND parent, const ListSpec& args);
  // The shared window procedure of top-level windows and their pages.
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);

private:
  friend class DropTarget;
  [[nodiscard]] const EdgeGuard& edges() const;
  // A rectangle of the window in screen coordinates.
  [[nodiscard]] RECT screen_rect() const;

  // Messages, one handler per family; handle() routes them (window_messages.cpp).
  LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // What controls and lists tell their parent, top-level window or page.
  std::optional<LRESULT> control_message(UINT message, WPARAM wparam, LPARAM lparam);
  // Colours and drawing of the window, its pages and its controls.
  std::optional<LRESULT> paint_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The top-level window's frame: dragging without a frame, rounded corners.
  std::optional<LRESULT> frame_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // Timers of after() and files dropped through the shell.
  std::optional<LRESULT> event_message(HWND hwnd, UINT message, WPARAM wparam);
  // Closing and destruction.
  std::optional<LRESULT> lifetime_message(HWND hwnd, UINT message);
  // The keyboard focus: kept while the window is inactive, moved by WM_NEXTDLGCTL.
  std::optional<LRESULT> focus_message(UINT message, WPARAM wparam, LPARAM lparam);
  void restore_focus();
  // Where a menu opened from the keyboard shows: beside the control that opened it.
  [[nodiscard]] POINT menu_point() const;

  void accept_drops();
  // Files dropped at a point of the window's client area.
  void drop_files(const std::vector<std::string>& paths, POINT at);
  void drop_text(const std::string& text);
  void give_rounded_shape(HWND hwnd) const;
  // Lays the window's controls, lists and pages out again for a window now shown at dpi, with the
  // fonts and pictures made for it.
  void apply_dpi(int dpi);
  // A modal window enables its owner again as it goes, before the system picks the next active window.
  void release_owner();

  Win32Toolkit& toolkit_;
  WindowSpec spec_;
  HWND hwnd_ = nullptr;
  // The resolution the window is shown at; the layout of its spec is in pixels at 96.
  int dpi_ = 96;
  HBRUSH background_ = nullptr;
  std::vector<std::unique_ptr<Win32Control>> controls_;
  std::vector<HWND> tooltips_;
  std::vector<std::unique_ptr<Win32ReportList>> lists_;
  std::unique_ptr<Win32PageArea> pages_;
  std::map<std::string, std::vector<MenuItem>, std::less<>> menus_;
  std::vector<std::pair<const Control*, DropFilesHandler>> drop_handlers_;
  DropTextHandler drop_text_handler_;
  IDropTarget* drop_target_ = nullptr;
  std::vector<std::pair<Shortcut, Handler>> shortcuts_;
  HWND last_focus_ = nullptr;
  HWND keyboard_anchor_ = nullptr;
  std::map<UINT_PTR, Handler> timers_;
  UINT_PTR next_timer_ = 1;
  Handler on_close_;
  bool closing_ = false;
  HWND disabled_owner_ = nullptr;
};

}  // namespace quillet::ui::win32
