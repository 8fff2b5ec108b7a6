// Widgets kept in memory. Tests click, type, tick, drop and read back what a page shows.
#pragma once

#include "ui/widgets.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace quillet::ui {

class FakeControl final : public Control {
public:
  explicit FakeControl(const ControlSpec& args);
  ~FakeControl() override;
  FakeControl(const FakeControl&) = delete;
  FakeControl& operator=(const FakeControl&) = delete;

  Kind kind() const override;
  std::string name() const override;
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
  void on_click(Handler handler) override;
  void on_change(Handler handler) override;
  void on_enter(Handler handler) override;
  void on_key(Handler handler) override;
  void on_double_click(Handler handler) override;
  void focus() override;

  [[nodiscard]] const Rect& at() const { return spec_.at; }
  [[nodiscard]] const ControlSpec& spec() const { return spec_; }
  // Whether this is the control that focus() was last called on, in any window.
  [[nodiscard]] bool focused() const;
  [[nodiscard]] const std::vector<std::string>& items() const { return spec_.items; }
  // What the user does. A disabled control ignores the user; a read-only box, the keys.
  void click();
  void double_click();
  void type(std::string_view text);
  // Enter: the box's Enter handler, then its key handler.
  void press_enter();
  // Character keys one at a time, each seen by the key handler before the box takes it: "\b"
  // takes away the last character, "\x16" (Ctrl+V) pastes clipboard_text, others are typed.
  void press_keys(std::string_view keys, std::string_view clipboard_text = {});

private:
  mutable std::recursive_mutex mutex_;
  ControlSpec spec_;
  std::string text_;
  bool enabled_ = true;
  bool checked_ = false;
  int progress_ = 0;
  Handler on_click_;
  Handler on_change_;
  Handler on_enter_;
  Handler on_key_;
  Handler on_double_click_;
};

class FakeReportList final : public ReportList {
public:
  explicit FakeReportList(ListSpec args) : spec_(std::move(args)) {}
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

  [[nodiscard]] const std::vector<Column>& columns() const { return spec_.columns; }
  [[nodiscard]] const ListSpec& spec() const { return spec_; }
  // What the user does.
  void select(std::vector<int> rows);
  void right_click();

private:
  // find_row and set_cell with the mutex held.
  int find_locked(int key_column, std::string_view key, int last_seen) const;
  void set_locked(int row, int column, std::string_view text);

  mutable std::mutex mutex_;
  ListSpec spec_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> selected_;
  Handler on_right_click_;
};

class FakeContainer : public Container {
public:
  Control& add(const ControlSpec& args) override;
  ReportList& add_list(const ListSpec& args) override;
  [[nodiscard]] std::vector<FakeControl*> controls() const;
  [[nodiscard]] std::vector<FakeReportList*> lists() const;

private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<FakeControl>> controls_;
  std::vector<std::unique_ptr<FakeReportList>> lists_;
};

class FakePageArea final : public PageArea {
public:
  explicit FakePageArea(std::size_t count);
  int page_count() const override;
  Container& page(int index) override;
  void select(int index) override;
  int selected() const override;
  [[nodiscard]] FakeContainer& fake_page(int index) { return *pages_.at(static_cast<std::size_t>(index)); }

private:
  std::vector<std::unique_ptr<FakeContainer>> pages_;
  int selected_ = 0;
};

class FakeWindow final : public Window {
public:
  explicit FakeWindow(WindowSpec args);

  Control& add(const ControlSpec& args) override;
  ReportList& add_list(const ListSpec& args) override;
  std::string caption() const override;
  int left() const override;
  int top() const override;
  int width() const override { return spec_.width; }
  int height() const override { return spec_.height; }
  void move_to(int left, int top) override;
  void show() override;
  // The window opens as a modal one, and the call returns at once so that a test can work it.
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
  void on_drop_text(DropTextHandler handler) override { drop_text_handler_ = std::move(handler); }
  void on_close(Handler handler) override;
  void on_shortcut(const Shortcut& shortcut, Handler handler) override;
  void after(int ms, Handler handler) override;

  // Finding controls: by caption (the text they were created with or show now) or by name.
  // Throws std::out_of_range when there is none, so a test fails with a clear message.
  [[nodiscard]] FakeControl& find(std::string_view caption_or_name) const;
  [[nodiscard]] FakeReportList& find_list(std::string_view name) const;
  [[nodiscard]] std::vector<FakeControl*> all_controls() const;
  [[nodiscard]] FakePageArea& pages() const;
  [[nodiscard]] bool minimized() const { return minimized_; }
  [[nodiscard]] int times_brought_to_front() const { return brought_to_front_; }
  [[nodiscard]] bool modal() const { return modal_; }
  [[nodiscard]] const WindowSpec& spec() const { return spec_; }
  [[nodiscard]] const std::string& menu_shown() const { return menu_shown_; }
  void click_menu(std::string_view menu, std::string_view item);
  // Drops files on a group box (or the window when target is nullptr).
  void drop_files(const Control* target, const std::vector<std::string>& paths);
  void drop_text(const std::string& text) {
    if (drop_text_handler_) drop_text_handler_(text);
  }
  // Runs the timers that are due, as the passing of time would.
  void run_timers();
  // The user presses a shortcut: false when the window has none for it.
  bool press(const Shortcut& shortcut);

private:
  WindowSpec spec_;
  FakeContainer own_;
  std::unique_ptr<FakePageArea> pages_;
  std::map<std::string, std::vector<MenuItem>, std::less<>> menus_;
  std::vector<std::pair<const Control*, DropFilesHandler>> drop_handlers_;
  DropTextHandler drop_text_handler_;
  std::vector<Handler> timers_;
  std::vector<std::pair<Shortcut, Handler>> shortcuts_;
  Handler on_close_;
  int left_ = 0;
  int top_ = 0;
  bool open_ = false;
  bool topmost_ = false;
  bool minimized_ = false;
  int brought_to_front_ = 0;
  bool modal_ = false;
  std::string menu_shown_;
};

// Keeps, in order, what the button was asked to show.
class FakeTaskbarButton final : public TaskbarButton {
public:
  void show(TaskbarShown now, std::uint64_t sequence) override {
    const std::lock_guard lock(mutex_);
    if (sequence <= last_sequence_) return;
    last_sequence_ = sequence;
    shown_.push_back(now);
  }
  [[nodiscard]] std::vector<TaskbarShown> shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
  }

private:
  mutable std::mutex mutex_;
  std::uint64_t last_sequence_ = 0;
  std::vector<TaskbarShown> shown_;
};

class FakeToolkit final : public Toolkit {
public:
  std::unique_ptr<Window> create_window(const WindowSpec& args) override;
  std::vector<Rect> monitors() const override { return monitor_areas; }
  std::unique_ptr<TaskbarButton> taskbar_button(Window& window) override;
  // The task bar button of the window with this caption, once asked for.
  [[nodiscard]] FakeTaskbarButton& taskbar_button_of(std::string_view caption) const;
  // What monitors() answers: one monitor unless a test attaches others.
  std::vector<Rect> monitor_areas{{0, 0, 1920, 1040}};
  // Every window made so far, in order of creation (owned by whoever took them).
  [[nodiscard]] const std::vector<FakeWindow*>& windows() const { return windows_; }
  [[nodiscard]] FakeWindow& window(std::string_view caption) const;

private:
  std::vector<FakeWindow*> windows_;
  std::vector<std::pair<const Window*, FakeTaskbarButton*>> buttons_;
};

}  // namespace quillet::ui
