// End-to-end driver: starts a Windows program and works its windows from another process, the
// way a user would, through window messages only.
//
//   auto app = e2e::App::start(RAVEL_EXE);            // a copy, run from a fresh program folder
//   e2e::Window main = app.window("Hushmark 3");      // waits until it is shown
//   main.click_label("文件加解密");
//   main.edit(0).set_text("密码");
//   main.click_button("加密");
//   auto box = app.message_box();
//   EXPECT_EQ(box.text(), "加密成功");
//   box.ok();
//   EXPECT_EQ(app.wait_exit(), 0u);
//
// Texts are GBK std::strings, like everywhere else in the code base; they cross the API in
// UTF-16 through code page 936.
//
// Every wait polls until a deadline (default_timeout(), 20 s unless QUILLET_E2E_TIMEOUT_MS says
// otherwise).  A lookup that finds nothing in time records a GoogleTest failure that lists what
// was there instead, and returns an empty handle; operations on an empty handle do nothing and
// return empty values, so one missing control gives one failure.  The find_* functions report
// nothing and return std::optional instead.
//
// Clicks never block on what they start: a click returns once the program has handled it, or
// as soon as the program shows a new window or disables the clicked window (a modal box is up),
// or the program has ended.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// --- texts and paths -------------------------------------------------------------------------

std::wstring to_wide(std::string_view gbk);
std::string to_gbk(std::wstring_view wide);

// A Linux path as Wine sees it ("/a/b" -> "Z:\a\b").  A path that already has a drive letter or
// is relative comes back with its slashes turned into backslashes.
std::string windows_path(std::string_view path);

// --- waiting ---------------------------------------------------------------------------------

// Milliseconds; QUILLET_E2E_TIMEOUT_MS overrides the default of 20000.
DWORD default_timeout();

// Polls `done` (every 10 ms, handling this thread's messages meanwhile) until it returns true or
// the timeout passes; returns its last answer.
bool wait_until(const std::function<bool()>& done, DWORD timeout_ms = default_timeout());

// --- the display -----------------------------------------------------------------------------

// What the display shows in an area, row by row.
struct ScreenCapture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;

  // How many pixels differ (more than all of them when the sizes differ).
  size_t differences(const ScreenCapture& other) const;
};

// The pixels the display shows in `area` (screen coordinates), whatever window lies there; empty
// when the area is empty or cannot be read.
ScreenCapture capture_screen(const RECT& area);

// --- controls --------------------------------------------------------------------------------

class Control {
 public:
  Control() = default;
  explicit Control(HWND hwnd) : hwnd_(hwnd) {}

  HWND hwnd() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != nullptr; }

  std::string text() const;        // WM_GETTEXT
  std::string class_name() const;  // "Button", "Static", "Edit", ...
  int id() const;                  // the control id
  LONG style() const;
  bool exists() const;
  bool visible() const;
  bool enabled() const;
  RECT rect() const;  // in screen coordinates

  // Polls until the text equals `expected`; returns the last text read (so EXPECT_EQ on the
  // result shows what was there instead).
  std::string wait_text(std::string_view expected, DWORD timeout_ms = default_timeout()) const;

  // BM_CLICK: buttons, check boxes, option buttons.
  void click() const;
  // A left click at the centre of a static label.  An SS_NOTIFY static (or any other control)
  // gets the mouse messages itself; a static without SS_NOTIFY is transparent to the mouse, so
  // its parent gets them at that point, as with a real click.
  void click_label() const;
  // WM_SETTEXT (a single-line edit tells its parent EN_CHANGE).
  void set_text(std::string_view text) const;

  bool checked() const;  // BM_GETCHECK == BST_CHECKED
  // Clicks the box when its state differs from `checked`.
  void set_checked(bool checked) const;

  // The distinct colours the control shows on the display, read back from the screen after its
  // window is raised (without activation) above the others.  Repainting is asynchronous: prefer
  // shows_color.
  std::vector<COLORREF> colors() const;
  // Waits until the control shows that exact colour somewhere (text, background, frame).
  bool shows_color(COLORREF color, DWORD timeout_ms = default_timeout()) const;

  // A click with the right mouse button at the centre of the control, with its window in front and
  // the pointer at that point. Returns at once; wait for what it opens (App::popup_menu). A menu
  // closes when another window comes to the front, as any other test's window may: a case that
  // opens one runs alone on the display.
  void right_click() const;

  // Report-style list views ("SysListView32"): the number of rows and the text of a cell, read
  // through memory lent in the program's own process.
  int list_row_count() const;
  std::string list_cell(int row, int column) const;
  // Makes row the one selected row, as a click on it does.
  void list_select(int row) const;

  // One line in UTF-8: class, id, text, flags; for failure messages.
  std::string describe() const;

 private:
  HWND hwnd_ = nullptr;
};

// What to look for among a window's controls (all descendants, in the order the system lists
// them, the uppermost of overlapping siblings first; in ravel.exe that is the order of creation,
// except that busy overlays come first, group boxes last, and a control laid over another comes
// before it).  Empty fields match anything; `index` picks the n-th match.
struct ControlQuery {
  std::optional<std::string> text = std::nullopt;
  std::optional<std::string> class_name = std::nullopt;  // compared without regard to case
  int index = 0;
  bool visible_only = true;

  std::string describe() const;
};

// --- top-level windows -----------------------------------------------------------------------

class Window {
 public:
  Window() = default;
  explicit Window(HWND hwnd) : hwnd_(hwnd) {}

  HWND hwnd() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != nullptr; }

  std::string caption() const;
  std::string class_name() const;
  bool exists() const;
  bool visible() const;
  bool enabled() const;
  RECT rect() const;          // screen coordinates, frame included
  RECT client_rect() const;   // size of the client area
  DWORD process_id() const;

  // Every control, hidden ones included, in the order of ControlQuery.
  std::vector<Control> controls() const;
  std::optional<Control> find(const ControlQuery& query) const;
  // Waits for a matching control; reports a failure and returns an empty Control if none shows.
  Control control(const ControlQuery& query, DWORD timeout_ms = default_timeout()) const;

  // Shorthands for control().
  // class Button: push buttons, check boxes, option buttons, group boxes
  Control button(std::string_view text, DWORD timeout_ms = default_timeout()) const;
  Control check_box(std::string_view text, DWORD timeout_ms = default_timeout()) const;
  Control label(std::string_view text, DWORD timeout_ms = default_timeout()) const;  // class Static
  Control edit(int index = 0, DWORD timeout_ms = default_timeout()) const;         // n-th Edit
  Control by_class(std::string_view class_name, int index = 0, DWORD timeout_ms = default_timeout()) const;

  void click_button(std::string_view text) const { button(text).click(); }
  void click_label(std::string_view text) const { label(text).click_label(); }

  // WM_COMMAND from a menu item (or accelerator) with that id.
  void menu_command(int id) const;
  // WM_CLOSE, as the frame's close box does.
  void close() const;
  bool wait_closed(DWORD timeout_ms = default_timeout()) const;

  // The window and its controls, one per line in UTF-8; for failure messages.
  std::string describe() const;

 private:
  HWND hwnd_ = nullptr;
};

// A message box (a "#32770" dialog): its caption, its text, and its buttons by their ids, so the
// answer does not depend on the language Wine shows the buttons in.  (Not named MessageBox:
// <windows.h> defines that as a macro.)
class MessageBoxWindow {
 public:
  MessageBoxWindow() = default;
  explicit MessageBoxWindow(HWND hwnd) : window_(hwnd) {}

  explicit operator bool() const { return static_cast<bool>(window_); }
  const Window& window() const { return window_; }

  std::string caption() const;
  std::string text() const;
  // The ids of the buttons it offers (IDOK, IDCANCEL, IDYES, IDNO, ...).
  std::vector<int> buttons() const;

  // Presses the button with that id and waits until the box is gone; false if the box has no
  // such button or does not close in time.
  bool press(int button_id, DWORD timeout_ms = default_timeout()) const;
  bool ok() const { return press(IDOK); }
  bool cancel() const { return press(IDCANCEL); }
  bool yes() const { return press(IDYES); }
  bool no() const { return press(IDNO); }

 private:
  Window window_;
};

// A popup menu opened by TrackPopupMenu (a "#32768" window).  Wine does not let another process
// read a menu's items, so an item is chosen by its position, with the keyboard.
class PopupMenu {
 public:
  PopupMenu() = default;
  explicit PopupMenu(HWND hwnd) : window_(hwnd) {}

  explicit operator bool() const { return static_cast<bool>(window_); }
  const Window& window() const { return window_; }

  // Chooses the item at `position` (0 is the first; separators count) and waits until the menu
  // is gone.
  bool choose(int position, DWORD timeout_ms = default_timeout()) const;
  // Closes the menu without choosing (Escape).
  bool dismiss(DWORD timeout_ms = default_timeout()) const;

 private:
  Window window_;
};

// Visible top-level windows; of one process when `process_id` is not 0.
std::vector<Window> top_level_windows(DWORD process_id = 0);
std::optional<Window> find_window(std::string_view caption, DWORD process_id = 0,
                                  DWORD timeout_ms = default_timeout());
std::optional<MessageBoxWindow> find_message_box(DWORD process_id = 0, DWORD timeout_ms = default_timeout());
std::optional<PopupMenu> find_popup_menu(DWORD process_id = 0, DWORD timeout_ms = default_timeout());

// --- processes -------------------------------------------------------------------------------

struct Launch {
  std::string program = {};    // the .exe: a Windows path or a Linux path (see windows_path)
  std::string arguments = {};  // the rest of the command line, as given
  std::wstring wide_arguments = {};  // after arguments: names that GBK cannot hold
  // Run a copy of the program from a new, empty temporary folder (deleted when the last App
  // that uses it is gone).  When false, the program runs where it is.
  bool fresh_program_folder = true;
  std::string working_folder = {};  // default: the program's folder
  // Files to put into the fresh program folder before the start: name, bytes.
  std::vector<std::pair<std::string, std::string>> files = {};
  // When not 0, the program can write no file beyond this many bytes, as on a full disk (see
  // file_size_limit.h).
  std::uint64_t file_size_limit = 0;
};

class App {
 public:
  // Starts the program; on failure records a GoogleTest failure and returns an App that is not
  // running (started() is false).
  static App start(const Launch& launch);
  static App start(std::string_view program, std::string_view arguments = {});

  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Ends the process if it still runs, then releases the program folder.
  ~App();

  // Starts the same program again from the same program folder (a second instance).
  App start_again(std::string_view arguments = {}) const;

  bool started() const { return process_ != nullptr; }
  DWORD process_id() const { return process_id_; }
  const std::string& program_folder() const;  // Windows path, no trailing backslash
  const std::string& program_path() const;
  std::string path_in_folder(std::string_view name) const;

  bool running() const;
  // The exit code once the process has ended, nullopt if it is still running at the deadline.
  std::optional<DWORD> wait_exit(DWORD timeout_ms = default_timeout()) const;
  void terminate() const;

  // Waits for a visible top-level window of this process with that exact caption.
  Window window(std::string_view caption, DWORD timeout_ms = default_timeout()) const;
  std::optional<Window> find_window(std::string_view caption, DWORD timeout_ms = default_timeout()) const;
  // Waits for a message box of this process.
  MessageBoxWindow message_box(DWORD timeout_ms = default_timeout()) const;
  std::optional<MessageBoxWindow> find_message_box(DWORD timeout_ms = default_timeout()) const;
  // Waits for a popup menu of this process.
  PopupMenu popup_menu(DWORD timeout_ms = default_timeout()) const;
  std::vector<Window> windows() const;

 private:
  struct Folder;
  App() = default;
  void close_handles();

  std::shared_ptr<Folder> folder_;
  std::string program_path_;
  HANDLE process_ = nullptr;
  DWORD process_id_ = 0;
};

// --- files -----------------------------------------------------------------------------------

std::optional<std::string> read_file(std::string_view path);
bool write_file(std::string_view path, std::string_view bytes);
bool file_exists(std::string_view path);
bool delete_file(std::string_view path);

// A temporary folder of this process, deleted with all it holds on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }  // Windows path, no trailing backslash
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

 private:
  std::string path_;
};

// --- the registry under HKEY_CURRENT_USER ----------------------------------------------------

namespace registry {
std::optional<std::string> read_string(std::string_view key, std::string_view name);
std::optional<DWORD> read_dword(std::string_view key, std::string_view name);
bool write_string(std::string_view key, std::string_view name, std::string_view value);
bool write_dword(std::string_view key, std::string_view name, DWORD value);
bool delete_value(std::string_view key, std::string_view name);
bool delete_key(std::string_view key);  // with everything below it; true once it is gone
bool key_exists(std::string_view key);
}  // namespace registry

}  // namespace e2e
