// The widget layer that page code is written against. Page code creates its controls with the
// positions and captions it needs and connects handlers; it never sees a window handle.
//
// Every method may be called from any thread. A backend carries each call to the thread that owns
// the window and returns only when it has been done there.
#pragma once

#include "ui/taskbar_button.h"
#include "ui/theme.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::ui {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  [[nodiscard]] bool contains(int x, int y) const {
    return x >= left && y >= top && x < left + width && y < top + height;
  }
};

enum class Kind {
  label,           // static text; clickable; its colour can change
  button,          // push button
  check_box,       // with its caption beside the box
  option_button,   // radio button; one of a group on the same page
  edit,            // one-line edit box; masked shows "*" for each character
  multiline_edit,  // editor with scroll bars
  group_box,       // frame with a caption; controls inside it are created on its page
  progress_bar,    // 0 to 100
  combo_box,       // editable text with a drop-down list of items
  picture,         // a stored picture, drawn at the control's size; clickable
};

using Handler = std::function<void()>;

class Control;

struct ControlSpec {
  Kind kind = Kind::label;
  std::string caption;  // GBK
  Rect at;              // relative to the page or window the control is created on
  std::string name;     // finds controls that carry no caption (edit boxes, overlays)
  // Pictures, and buttons drawn as a picture without a frame: the name of the stored picture.
  std::string picture;
  Color color = theme::light_text;
  bool masked = false;   // edit boxes
  // Edit boxes: the text is there to be read and copied; keys do not change it.
  bool read_only = false;
  // Edit boxes: typing takes digits only. What is pasted is not checked: the page filters it.
  bool digits = false;
  // Edit boxes whose text is stored as it changes, as a setting is. Showing a page never puts the
  // focus in one, so that a key pressed by mistake after a page switch changes nothing kept.
  bool stored_as_typed = false;
  bool visible = true;
  bool centered = false;  // labels: centre the text
  bool bold = false;      // labels: emphasised font
  bool boxed = false;     // labels: drawn on a lighter panel with a frame (busy overlays)
  bool on_top = false;    // lies above every other control of its page, also those made later (busy overlays)
  // Labels with a click handler: an action the keyboard reaches too, as a tab stop that Enter and
  // Space click, framed while it has the focus.
  bool link = false;
  // Buttons: the one Enter presses when the focus is elsewhere on its page (or window).
  bool default_button = false;
  // Labels: the check box or option button this label captions; it shows that box's focus.
  const Control* captions = nullptr;
  std::string tooltip;  // shown while the mouse rests on the control
  std::vector<std::string> items;  // combo boxes: the drop-down list
};

[[nodiscard]] inline ControlSpec control_spec(Kind kind, std::string_view caption, Rect at = {},
                                              std::string_view name = {}) {
  ControlSpec s;
  s.kind = kind;
  s.caption = caption;
  s.at = at;
  s.name = name;
  return s;
}

class Control {
public:
  virtual ~Control() = default;
  [[nodiscard]] virtual Kind kind() const = 0;
  [[nodiscard]] virtual std::string name() const = 0;
  [[nodiscard]] virtual std::string text() const = 0;
  virtual void set_text(std::string_view text) = 0;
  [[nodiscard]] virtual bool enabled() const = 0;
  virtual void set_enabled(bool enabled) = 0;
  [[nodiscard]] virtual bool visible() const = 0;
  virtual void set_visible(bool visible) = 0;
  [[nodiscard]] virtual bool checked() const = 0;
  virtual void set_checked(bool checked) = 0;
  [[nodiscard]] virtual Color color() const = 0;
  virtual void set_color(Color color) = 0;
  [[nodiscard]] virtual bool masked() const = 0;
  virtual void set_masked(bool masked) = 0;
  [[nodiscard]] virtual int progress() const = 0;
  virtual void set_progress(int percent) = 0;
  // Labels, buttons, check boxes and option buttons: the user clicked.
  virtual void on_click(Handler handler) = 0;
  // Edit and combo boxes: the user changed the text.
  virtual void on_change(Handler handler) = 0;
  // One-line edit and combo boxes: the user pressed Enter.
  virtual void on_enter(Handler handler) = 0;
  // One-line edit boxes: a character key reached the box (Enter, Backspace and Ctrl+V included).
  // Runs before the box takes the key, so text() is still the text as it was before it.
  virtual void on_key(Handler handler) = 0;
  // Labels, pictures and one-line edit boxes: the user double-clicked.
  virtual void on_double_click(Handler handler) = 0;
  // Gives the control the keyboard focus.
  virtual void focus() = 0;
};

struct Column {
  std::string caption;
  int width = 0;
};

struct ListSpec {
  Rect at;
  std::vector<Column> columns;
  std::string name;
  Color text = theme::light_text;
  Color background = theme::background;
  // The rows come only from show_rows(), and the list asks for the cells it draws as it draws
  // them: for lists of a million rows.
  bool virtual_rows = false;
};

// Rows kept outside a list.
class RowSource {
public:
  virtual ~RowSource() = default;
  [[nodiscard]] virtual int row_count() const = 0;
  [[nodiscard]] virtual std::string cell(int row, int column) const = 0;
};

// Looks for a row among rows by a key it holds (holds_key tells): first from last_seen towards
// the first row, since a row moves only up as rows above it are removed, then below last_seen. -1
// when no row holds the key.
[[nodiscard]] inline int find_keyed_row(int rows, int last_seen, const std::function<bool(int row)>& holds_key) {
  const int start = std::clamp(last_seen, -1, rows - 1);
  for (int row = start; row >= 0; --row) {
    if (holds_key(row)) return row;
  }
  for (int row = start + 1; row < rows; ++row) {
    if (holds_key(row)) return row;
  }
  return -1;
}

// A list in report view: rows of texts under column headers; several rows can be selected.
class ReportList {
public:
  virtual ~ReportList() = default;
  [[nodiscard]] virtual std::string name() const = 0;
  [[nodiscard]] virtual int row_count() const = 0;
  // Appends a row; returns its index.
  virtual int add_row(const std::vector<std::string>& cells) = 0;
  // Appends rows in one go, drawing the list once (thousands of rows take a moment, not seconds);
  // returns the index of the first.
  virtual int add_rows(const std::vector<std::vector<std::string>>& rows) = 0;
  [[nodiscard]] virtual std::string cell(int row, int column) const = 0;
  virtual void set_cell(int row, int column, std::string_view text) = 0;
  // The row whose key_column reads key, as find_keyed_row looks for it from last_seen; -1 when none.
  [[nodiscard]] virtual int find_row(int key_column, std::string_view key, int last_seen) const = 0;
  // Writes a cell of the row that find_row finds, found and written in one step, so that a row
  // removed meanwhile never hands the text to another row. That row, or -1 (nothing written).
  virtual int set_cell_of(int key_column, std::string_view key, int last_seen, int column, std::string_view text) = 0;
  virtual void remove_row(int row) = 0;
  virtual void clear() = 0;
  // In ascending order.
  [[nodiscard]] virtual std::vector<int> selected_rows() const = 0;
  // The user clicked the list with the right mouse button.
  virtual void on_right_click(Handler handler) = 0;
  // Replaces the rows by those of source, showing the first. A list with virtual rows keeps
  // source (which must not change) and reads its cells when it needs them; another list copies
  // every row.
  virtual void show_rows(std::shared_ptr<const RowSource> source) = 0;
};

// Something controls are created on: a window or a page.
class Container {
public:
  virtual ~Container() = default;
  virtual Control& add(const ControlSpec& args) = 0;
  virtual ReportList& add_list(const ListSpec& args) = 0;
};

// Pages stacked in one area; exactly one is visible.
class PageArea {
public:
  virtual ~PageArea() = default;
  [[nodiscard]] virtual int page_count() const = 0;
  virtual Container& page(int index) = 0;
  virtual void select(int index) = 0;
  [[nodiscard]] virtual int selected() const = 0;
};

struct MenuItem {
  std::string caption;
  Handler on_click;
};

// Files dropped on a target arrive as their full paths, in the order the system lists them.
using DropFilesHandler = std::function<void(const std::vector<std::string>& paths)>;
// Text (not files) dropped on the window.
using DropTextHandler = std::function<void(const std::string& text)>;

class Window;

struct WindowSpec {
  std::string caption;
  int width = 0;
  int height = 0;
  Color background = theme::background;
  bool framed = false;  // false: no system frame; the window draws its own title and exit labels
  bool centered = true;  // placed in the middle of the screen when first shown
  // false: shown without becoming the active window, so that the message boxes shown meanwhile
  // do not belong to it (a start-up window that closes itself while a box may be open)
  bool activates = true;
  // A window with an owner stays above it, in the middle of it; show_modal() keeps the owner
  // disabled while it is open.
  const Window* owner = nullptr;
  // When not 0, the window's shape is a rectangle with rounded corners, each an ellipse of this
  // width and height, renewed at every change of size.
  int corner_ellipse = 0;
  // Escape closes the window, as its own exit label does.
  bool escape_closes = false;
};

// A key with its modifiers that a window takes wherever the focus is inside it.
struct Shortcut {
  enum class Key { tab, page_up, page_down, character };
  Key key = Key::character;
  char character = 0;  // Key::character: a digit or a capital letter
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

class Window : public Container {
public:
  [[nodiscard]] virtual std::string caption() const = 0;
  [[nodiscard]] virtual int left() const = 0;
  [[nodiscard]] virtual int top() const = 0;
  // The outer size, frame included.
  [[nodiscard]] virtual int width() const = 0;
  [[nodiscard]] virtual int height() const = 0;
  virtual void move_to(int left, int top) = 0;
  virtual void show() = 0;
  // Shows the window with its owner disabled and returns once the window is closed; the owner is
  // enabled again as the window goes.
  virtual void show_modal() = 0;
  virtual void minimize() = 0;
  // Restores the window when it is minimized and brings it in front of the others.
  virtual void bring_to_front() = 0;
  // Closes the window; its close handler runs first, on every way of closing.
  virtual void close() = 0;
  [[nodiscard]] virtual bool is_open() const = 0;
  virtual void set_topmost(bool topmost) = 0;
  [[nodiscard]] virtual bool topmost() const = 0;
  virtual PageArea& add_page_area(Rect at, const std::vector<std::string>& captions) = 0;
  virtual void add_menu(const std::string& caption, const std::vector<MenuItem>& items) = 0;
  // Shows a menu made by add_menu at the mouse pointer.
  virtual void show_menu(const std::string& caption) = 0;
  // target: nullptr for the whole window, or a group box whose area takes its own drops.
  virtual void on_drop_files(const Control* target, DropFilesHandler handler) = 0;
  virtual void on_drop_text(DropTextHandler handler) = 0;
  virtual void on_close(Handler handler) = 0;
  // Runs handler when the user presses the shortcut, before any control of the window sees it.
  virtual void on_shortcut(const Shortcut& shortcut, Handler handler) = 0;
  // Runs handler once, about ms milliseconds from now, on the window's thread.
  virtual void after(int ms, Handler handler) = 0;
};

// Creates windows. The Win32 backend also owns the message loop.
class Toolkit {
public:
  virtual ~Toolkit() = default;
  virtual std::unique_ptr<Window> create_window(const WindowSpec& args) = 0;
  // The work area of every attached monitor (without task bars), in screen coordinates.
  [[nodiscard]] virtual std::vector<Rect> monitors() const = 0;
  // Runs work where the windows live and returns once it has run: every widget call inside it is
  // made there in place, so a worker that needs several controls at once pays for one trip to the
  // windows' thread, not one per call, and sees them all at one moment. A toolkit whose calls
  // need no trip runs work as it is.
  virtual void run_together(const std::function<void()>& work) { work(); }
  // The task bar button of a window made here; it lives no longer than the window.
  virtual std::unique_ptr<TaskbarButton> taskbar_button(Window& window) = 0;
};

}  // namespace quillet::ui
