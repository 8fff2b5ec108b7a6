/*
 * Implements the fake widget toolkit in memory. FakeToolkit creates FakeWindows and keeps pointers
 * to them so a test can find a window or task bar button by caption; each window has its own
 * FakeContainer plus an optional FakePageArea of containers, and lookups search the window's own
 * controls before the pages'. Controls and report lists keep their state behind a mutex and
 * imitate user input by changing that state and then calling the registered handlers. Timers and
 * menu items run only when the test calls run_timers or click_menu.
 */
#include "support/fake_widgets.h"

#include "text/gbk.h"

#include <algorithm>

namespace quillet::ui {

// The text starts as the spec's caption, so find can locate a control by its caption until the
// text changes.
FakeControl::FakeControl(const ControlSpec& args) : spec_(args), text_(args.caption) {}

Kind FakeControl::kind() const { return spec_.kind; }
std::string FakeControl::name() const { return spec_.name; }
std::string FakeControl::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}
// Fires no handler; only the input methods below call on_change.
void FakeControl::set_text(std::string_view text) {
  std::lock_guard lock(mutex_);
  text_ = text;
}
bool FakeControl::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}
void FakeControl::set_enabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}
bool FakeControl::visible() const {
  std::lock_guard lock(mutex_);
  return spec_.visible;
}
void FakeControl::set_visible(bool visible) {
  std::lock_guard lock(mutex_);
  spec_.visible = visible;
}
bool FakeControl::checked() const {
  std::lock_guard lock(mutex_);
  return checked_;
}
void FakeControl::set_checked(bool checked) {
  std::lock_guard lock(mutex_);
  checked_ = checked;
}
Color FakeControl::color() const {
  std::lock_guard lock(mutex_);
  return spec_.color;
}
void FakeControl::set_color(Color color) {
  std::lock_guard lock(mutex_);
  spec_.color = color;
}
bool FakeControl::masked() const {
  std::lock_guard lock(mutex_);
  return spec_.masked;
}
void FakeControl::set_masked(bool masked) {
  std::lock_guard lock(mutex_);
  spec_.masked = masked;
}
int FakeControl::progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}
void FakeControl::set_progress(int percent) {
  std::lock_guard lock(mutex_);
  progress_ = percent;
}
// Registering a handler replaces any earlier one of the same kind.
void FakeControl::on_click(Handler handler) { on_click_ = std::move(handler); }
void FakeControl::on_change(Handler handler) { on_change_ = std::move(handler); }
void FakeControl::on_enter(Handler handler) { on_enter_ = std::move(handler); }
void FakeControl::on_key(Handler handler) { on_key_ = std::move(handler); }
void FakeControl::on_double_click(Handler handler) { on_double_click_ = std::move(handler); }

namespace {
// The control last given the focus; tests run on one thread.
const FakeControl* focused_control = nullptr;
}  // namespace

// Clears the focus pointer so focused() on a later control never compares against a destroyed one.
FakeControl::~FakeControl() {
  if (focused_control == this) focused_control = nullptr;
}

// The pointer is shared by all windows, so only one control anywhere counts as focused.
void FakeControl::focus() { focused_control = this; }
bool FakeControl::focused() const { return focused_control == this; }

void FakeControl::double_click() {
  // Disabled or hidden controls ignore input; click, press_enter and press_keys open with the same
  // check.
  if (enabled() && visible() && on_double_click_) on_double_click_();
}

void FakeControl::press_enter() {
  if (!enabled() || !visible()) return;
  if (on_enter_) on_enter_();
  // Enter fires on_enter first, then on_key.
  if (on_key_) on_key_();
}

void FakeControl::press_keys(std::string_view keys, std::string_view clipboard_text) {
  // Read-only controls ignore keys as well.
  if (!enabled() || !visible() || spec_.read_only) return;
  for (std::size_t at = 0; at < keys.size();) {
    // Steps by text::char_length so a multi-byte character counts as one key; each key fires
    // on_key before the text changes and on_change after, so typing "ab" gives two of each.
    const std::size_t length = text::char_length(keys, at);
    const std::string_view key = keys.substr(at, length);
    at += length;
    if (on_key_) on_key_();
    std::string now = text();
    if (key == "\b") {
      std::size_t last = 0;
      // Backspace removes the last whole character: the loop leaves last at that character's
      // start, so for "a" followed by a two-byte character last is 1 and the text becomes "a"; on
      // empty text last stays 0 and nothing changes.
      for (std::size_t i = 0; i < now.size(); i += text::char_length(now, i)) last = i;
      now.resize(last);
    } else if (key == "\x16") {
      // This key appends the whole clipboard_text argument at once.
      now += clipboard_text;
    } else {
      now += key;
    }
    set_text(now);
    if (on_change_) on_change_();
  }
}

void FakeControl::click() {
  if (!enabled() || !visible()) return;
  // Check boxes toggle and option buttons only turn on; other buttons in a group are not cleared
  // here. The handler runs after the change, so it sees the new state.
  if (spec_.kind == Kind::check_box) set_checked(!checked());
  if (spec_.kind == Kind::option_button) set_checked(true);
  if (on_click_) on_click_();
}

void FakeControl::type(std::string_view text) {
  // Unlike press_keys, replaces the whole text in one step, fires on_change once and on_key never,
  // and does not check visibility.
  if (!enabled() || spec_.read_only) return;
  set_text(text);
  if (on_change_) on_change_();
}

Control& FakeContainer::add(const ControlSpec& args) {
  std::lock_guard lock(mutex_);
  // Controls are held by unique_ptr, so the returned reference stays valid as more are added.
  controls_.push_back(std::make_unique<FakeControl>(args));
  return *controls_.back();
}

ReportList& FakeContainer::add_list(const ListSpec& args) {
  std::lock_guard lock(mutex_);
  lists_.push_back(std::make_unique<FakeReportList>(args));
  return *lists_.back();
}

std::vector<FakeReportList*> FakeContainer::lists() const {
  std::lock_guard lock(mutex_);
  std::vector<FakeReportList*> all;
  for (const auto& l : lists_) all.push_back(l.get());
  return all;
}

int FakeReportList::row_count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

int FakeReportList::add_row(const std::vector<std::string>& cells) {
  std::lock_guard lock(mutex_);
  rows_.push_back(cells);
  // Pads the row with empty cells up to the column count but keeps any extra cells; the matching
  // selection flag keeps selected_ as long as rows_.
  rows_.back().resize(std::max(spec_.columns.size(), cells.size()));
  selected_.push_back(false);
  return static_cast<int>(rows_.size()) - 1;
}

int FakeReportList::add_rows(const std::vector<std::vector<std::string>>& rows) {
  std::lock_guard lock(mutex_);
  // The index of the first added row; with no rows given it is the current row count.
  const int first = static_cast<int>(rows_.size());
  for (const auto& cells : rows) {
    rows_.push_back(cells);
    rows_.back().resize(std::max(spec_.columns.size(), cells.size()));
    selected_.push_back(false);
  }
  return first;
}

std::string FakeReportList::cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  // Rows or columns out of range read as empty text.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  const auto& cells = rows_[static_cast<std::size_t>(row)];
  return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

void FakeReportList::set_cell(int row, int column, std::string_view text) {
  std::lock_guard lock(mutex_);
  set_locked(row, column, text);
}

void FakeReportList::set_locked(int row, int column, std::string_view text) {
  // Callers must already hold mutex_. Rows out of range are ignored, and a column past the row's
  // end grows the row to fit.
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) return;
  auto& cells = rows_[static_cast<std::size_t>(row)];
  if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = text;
}

int FakeReportList::find_row(int key_column, std::string_view key, int last_seen) const {
  std::lock_guard lock(mutex_);
  return find_locked(key_column, key, last_seen);
}

int FakeReportList::find_locked(int key_column, std::string_view key, int last_seen) const {
  // A negative key column finds nothing; otherwise find_keyed_row gets the row count, the
  // last_seen hint and a test of the key column.
  if (key_column < 0) return -1;
  const auto column = static_cast<std::size_t>(key_column);
  return find_keyed_row(static_cast<int>(rows_.size()), last_seen, [&](int row) {
    const auto& cells = rows_[static_cast<std::size_t>(row)];
    return column < cells.size() && cells[column] == key;
  });
}

int FakeReportList::set_cell_of(int key_column, std::string_view key, int last_seen, int column,
                                std::string_view text) {
  // Finding and writing share one lock, so the row cannot change between them; the row found is
  // returned.
  std::lock_guard lock(mutex_);
  const int row = find_locked(key_column, key, last_seen);
  set_locked(row, column, text);
  return row;
}

void FakeReportList::remove_row(int row) {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_.erase(rows_.begin() + row);
  // The row's selection flag goes with it, so later rows move up keeping their selections.
  selected_.erase(selected_.begin() + row);
}

void FakeReportList::clear() {
  std::lock_guard lock(mutex_);
  rows_.clear();
  selected_.clear();
}

void FakeReportList::show_rows(std::shared_ptr<const RowSource> source) {
  // The source is read before mutex_ is taken; each row gets exactly the spec's column count, a
  // null source empties the list, and all selections are cleared.
  std::vector<std::vector<std::string>> rows;
  const int count = source ? source->row_count() : 0;
  for (int row = 0; row < count; ++row) {
    auto& cells = rows.emplace_back(spec_.columns.size());
    for (std::size_t column = 0; column < cells.size(); ++column) cells[column] = source->cell(row, static_cast<int>(column));
  }
  std::lock_guard lock(mutex_);
  rows_ = std::move(rows);
  selected_.assign(rows_.size(), false);
}

std::vector<int> FakeReportList::selected_rows() const {
  std::lock_guard lock(mutex_);
  std::vector<int> rows;
  for (std::size_t i = 0; i < selected_.size(); ++i) {
    if (selected_[i]) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

void FakeReportList::select(std::vector<int> rows) {
  std::lock_guard lock(mutex_);
  // Replaces the whole selection; indexes out of range are skipped.
  std::fill(selected_.begin(), selected_.end(), false);
  for (int r : rows) {
    if (r >= 0 && r < static_cast<int>(selected_.size())) selected_[static_cast<std::size_t>(r)] = true;
  }
}

void FakeReportList::right_click() {
  if (on_right_click_) on_right_click_();
}

std::vector<FakeControl*> FakeContainer::controls() const {
  std::lock_guard lock(mutex_);
  std::vector<FakeControl*> all;
  for (const auto& c : controls_) all.push_back(c.get());
  return all;
}

FakePageArea::FakePageArea(std::size_t count) {
  // One empty container per caption, in order.
  for (std::size_t i = 0; i < count; ++i) pages_.push_back(std::make_unique<FakeContainer>());
}
int FakePageArea::page_count() const { return static_cast<int>(pages_.size()); }
Container& FakePageArea::page(int index) { return fake_page(index); }
void FakePageArea::select(int index) {
  // Out-of-range indexes leave the selected page as it was.
  if (index >= 0 && index < page_count()) selected_ = index;
}
int FakePageArea::selected() const { return selected_; }

FakeWindow::FakeWindow(WindowSpec args) : spec_(std::move(args)) {}

Control& FakeWindow::add(const ControlSpec& args) { return own_.add(args); }
ReportList& FakeWindow::add_list(const ListSpec& args) { return own_.add_list(args); }
std::string FakeWindow::caption() const { return spec_.caption; }
int FakeWindow::left() const { return left_; }
int FakeWindow::top() const { return top_; }
void FakeWindow::move_to(int left, int top) {
  left_ = left;
  top_ = top;
}
void FakeWindow::show() { open_ = true; }
void FakeWindow::show_modal() {
  open_ = true;
  modal_ = true;
}
void FakeWindow::minimize() { minimized_ = true; }
void FakeWindow::bring_to_front() {
  minimized_ = false;
  ++brought_to_front_;
}
void FakeWindow::close() {
  // Closing a closed window does nothing; on_close runs before the window is marked closed, so the
  // handler still sees is_open() as true.
  if (!open_) return;
  if (on_close_) on_close_();
  open_ = false;
}
bool FakeWindow::is_open() const { return open_; }
void FakeWindow::set_topmost(bool topmost) { topmost_ = topmost; }
bool FakeWindow::topmost() const { return topmost_; }

PageArea& FakeWindow::add_page_area(Rect, const std::vector<std::string>& captions) {
  // A second call replaces the earlier page area along with its controls.
  pages_ = std::make_unique<FakePageArea>(captions.size());
  return *pages_;
}

void FakeWindow::add_menu(const std::string& caption, const std::vector<MenuItem>& items) { menus_[caption] = items; }

// Only records the menu asked for; click_menu runs items whether or not one was shown.
void FakeWindow::show_menu(const std::string& caption) { menu_shown_ = caption; }

void FakeWindow::on_drop_files(const Control* target, DropFilesHandler handler) {
  drop_handlers_.emplace_back(target, std::move(handler));
}
void FakeWindow::on_close(Handler handler) { on_close_ = std::move(handler); }
void FakeWindow::on_shortcut(const Shortcut& shortcut, Handler handler) {
  shortcuts_.emplace_back(shortcut, std::move(handler));
}

bool FakeWindow::press(const Shortcut& shortcut) {
  // The first handler registered for an equal shortcut runs, and true is returned even when that
  // handler is empty.
  for (const auto& [known, handler] : shortcuts_) {
    if (known == shortcut) {
      if (handler) handler();
      return true;
    }
  }
  return false;
}
// The delay is ignored; the handler waits for run_timers.
void FakeWindow::after(int, Handler handler) { timers_.push_back(std::move(handler)); }

std::vector<FakeControl*> FakeWindow::all_controls() const {
  std::vector<FakeControl*> all = own_.controls();
  if (pages_) {
    for (int i = 0; i < pages_->page_count(); ++i) {
      const auto page = pages_->fake_page(i).controls();
      all.insert(all.end(), page.begin(), page.end());
    }
  }
  return all;
}

FakeControl& FakeWindow::find(std::string_view caption_or_name) const {
  // Names are matched across all controls before any text, so a name anywhere beats a caption;
  // each pass checks the window's own controls before the pages'.
  for (FakeControl* c : all_controls()) {
    if (c->name() == caption_or_name) return *c;
  }
  for (FakeControl* c : all_controls()) {
    if (c->text() == caption_or_name) return *c;
  }
  throw std::out_of_range("no control '" + std::string(caption_or_name) + "' in window '" + spec_.caption + "'");
}

FakeReportList& FakeWindow::find_list(std::string_view name) const {
  std::vector<FakeReportList*> all = own_.lists();
  if (pages_) {
    for (int i = 0; i < pages_->page_count(); ++i) {
      const auto page = pages_->fake_page(i).lists();
      all.insert(all.end(), page.begin(), page.end());
    }
  }
  // Own lists come before page lists, so the first with the name wins.
  for (FakeReportList* l : all) {
    if (l->name() == name) return *l;
  }
  throw std::out_of_range("no list '" + std::string(name) + "' in window '" + spec_.caption + "'");
}

FakePageArea& FakeWindow::pages() const {
  if (!pages_) throw std::out_of_range("window '" + spec_.caption + "' has no pages");
  return *pages_;
}

void FakeWindow::click_menu(std::string_view menu, std::string_view item) {
  const auto it = menus_.find(menu);
  if (it == menus_.end()) throw std::out_of_range("no menu '" + std::string(menu) + "'");
  // Runs the first item with a matching caption; an unknown menu or item throws out_of_range.
  for (const auto& entry : it->second) {
    if (entry.caption == item) {
      entry.on_click();
      return;
    }
  }
  throw std::out_of_range("no menu item '" + std::string(item) + "'");
}

void FakeWindow::drop_files(const Control* target, const std::vector<std::string>& paths) {
  // Only the first handler registered for this exact target pointer runs; a drop with no handler
  // is ignored.
  for (const auto& [where, handler] : drop_handlers_) {
    if (where == target) {
      handler(paths);
      return;
    }
  }
}

void FakeWindow::run_timers() {
  // Timers are moved out first, so a timer that calls after() is queued for the next run_timers
  // instead of this one.
  auto due = std::move(timers_);
  // A moved-from vector is valid but unspecified; clearing it makes it surely empty before new
  // timers are added.
  timers_.clear();
  for (auto& timer : due) timer();
}

std::unique_ptr<Window> FakeToolkit::create_window(const WindowSpec& args) {
  auto window = std::make_unique<FakeWindow>(args);
  // The caller owns the window; the toolkit keeps a pointer so window() can find it by caption,
  // the first match winning.
  windows_.push_back(window.get());
  return window;
}

std::unique_ptr<TaskbarButton> FakeToolkit::taskbar_button(Window& window) {
  auto button = std::make_unique<FakeTaskbarButton>();
  // Pairs the button with its window so taskbar_button_of can find it by the window's caption.
  buttons_.emplace_back(&window, button.get());
  return button;
}

FakeTaskbarButton& FakeToolkit::taskbar_button_of(std::string_view caption) const {
  for (const auto& [window, button] : buttons_) {
    if (window->caption() == caption) return *button;
  }
  throw std::out_of_range("no task bar button of '" + std::string(caption) + "'");
}

FakeWindow& FakeToolkit::window(std::string_view caption) const {
  for (FakeWindow* w : windows_) {
    if (w->caption() == caption) return *w;
  }
  throw std::out_of_range("no window '" + std::string(caption) + "'");
}

}  // namespace quillet::ui
