/*
 * Builds the main window from the layout: its title labels, page labels, page area, busy overlays
 * and pages, wired together by callbacks that capture this. The constructor builds everything,
 * then selects the help page, loads the settings, creates the log if it is missing and works out
 * the identification code for the help page. Every page switch goes through select_page, whether
 * it comes from a click, a shortcut, the menu or password recovery. Dropped files go to the page
 * shown or to the frame they fall on. Exiting and closing both save the settings.
 */
#include "app/main_window.h"

#include "app/drops.h"
#include "help/addresses.h"
#include "settings/identification.h"
#include "settings/password_recovery.h"
#include "ui/control_table.h"

#include <stdexcept>

namespace quillet::app {
namespace {

using ui::Kind;

namespace role {
// Roles index the array build_controls returns, and count sizes it.
enum Role { title, minimize, exit, stay_on_top, count };
}  // namespace role

// The last row, the version label, is given only kind, caption and position, so none of the
// handlers passed in build_window_labels belongs to it.
constexpr std::array<ui::ControlRow, 5> window_controls{{
    {.kind = Kind::label, .caption = layout::product_name, .at = layout::title_label, .role = role::title,
     .bold = true, .link = true},
    {.kind = Kind::label, .caption = "最小化", .at = layout::minimize_label, .role = role::minimize, .link = true},
    {.kind = Kind::label, .caption = "退出", .at = layout::exit_label, .role = role::exit, .link = true},
    {.kind = Kind::check_box, .caption = layout::stay_on_top_caption, .at = layout::stay_on_top_box,
     .role = role::stay_on_top, .name = "stay_on_top", .label = layout::stay_on_top_label},
    {Kind::label, "", layout::version_label},
}};

// The page labels above the page area; each one's role is its page.
constexpr std::array<ui::ControlRow, layout::page_count> page_label_rows = [] {
  // Built at compile time, so that each label's role is its page index.
  std::array<ui::ControlRow, layout::page_count> rows{};
  for (int i = 0; i < layout::page_count; ++i) {
    const auto& entry = layout::pages[static_cast<std::size_t>(i)];
    rows[static_cast<std::size_t>(i)] = {
        .caption = entry.label, .at = entry.label_at, .role = i, .bold = true, .tooltip = entry.keys};
  }
  return rows;
}();

}  // namespace

MainWindow::MainWindow(ui::Services& services, ProcessState& state)
    : services_(services), state_(state), log_(services.files, services.clock, services.folders.program_folder()) {
  ui::WindowSpec args;
  args.caption = layout::caption;
  args.width = layout::width;
  args.height = layout::height;
  args.background = ui::theme::background;
  window_ = services_.toolkit.create_window(args);
  // build makes pages_ and the pages, which select_page and the steps below use.
  build();

  // Creation steps that follow the layout.
  select_page(layout::help_page, Labels::keep);
  // Labels::keep leaves the colors alone, so every label is painted plain here and none starts
  // highlighted.
  for (ui::Control* l : page_labels_) l->set_color(ui::theme::light_text);
  settings_page_->load();
  // A missing log is created holding its first line; a failure to write it is ignored.
  if (!log_.exists()) (void)log_.rewrite_log_file(log::lines::log_created);
  // Worked out from the disk serial and processor id after build, then shown on the help page.
  state_.identification_code =
      settings::identification_code(services_.machine.disk_serial(), services_.machine.processor_id());
  help_page_->show_identification_code(state_.identification_code);
  // Paths given on the command line open the file page with its label highlighted.
  if (state_.started_with_files) take_command_line_files(state_.command_line_files);
}

void MainWindow::take_command_line_files(const std::vector<std::string>& paths) {
  select_page(layout::file_page, Labels::highlight);
  file_page_->add_command_line(paths);
}

void MainWindow::show() { window_->show(); }
void MainWindow::bring_to_front() { window_->bring_to_front(); }

void MainWindow::build() {
  build_window_labels();
  build_pages();
  // The order of construction matters: the log page takes the settings page's limit box, the file
  // and tools pages look up overlays by name, and route_drops binds the tools page's frames.
  settings_page_ = std::make_unique<settings::SettingsPage>(
      services_, log_, page(layout::settings_page), state_.no_password_locker_value,
      settings::SettingsPageLinks{
          .general = {.window = *window_,
                      .show_page = [this](int page) { select_page(page, Labels::keep); },
                      .page_count = layout::page_count,
                      .current_page = [this] { return current_page(); }},
          .recovery = {.show_page =
                           [this](settings::PasswordKind kind) {
                             // A recovered text password goes to the text page, any other kind to
                             // the file page.
                             select_page(kind == settings::PasswordKind::text ? layout::text_page : layout::file_page,
                                         Labels::keep);
                           },
                       .fill_passwords =
                           [this](settings::PasswordKind kind, const std::string& password) {
                             if (kind == settings::PasswordKind::text) {
                               // Both the password box and its repeat box of the matching page are
                               // filled.
                               settings::put_recovered_password(text_page_->password_box(), text_page_->repeat_box(),
                                                                password);
                             } else {
                               settings::put_recovered_password(file_page_->password_box(), file_page_->repeat_box(),
                                                                password);
                             }
                           }}});
  log_page_ = std::make_unique<log::LogPage>(services_, log_, page(layout::log_page),
                                             log::LogPageLinks{settings_page_->log_limit_box()});
  // Must come before the file and tools pages, which ask for overlays by name.
  build_overlays();
  file_page_ = std::make_unique<pages::FilePage>(
      services_, log_, page(layout::file_page),
      pages::FilePageLinks{*window_, overlay("file_busy"), state_.queue_paths, settings_page_->encryption_format()});
  text_page_ = std::make_unique<pages::TextPage>(services_, log_, page(layout::text_page),
                                                 pages::TextPageLinks{settings_page_->encryption_format()});
  tools_page_ = std::make_unique<tools::ToolsPage>(services_, log_, page(layout::tools_page),
                                                   tools::ToolsPageLinks{overlay("md5_busy"), overlay("split_busy")});
  help_page_ = std::make_unique<help::HelpPage>(
      services_, page(layout::help_page),
      help::HelpPageLinks{*window_, *stay_on_top_box_, [this] { select_page(layout::text_page, Labels::highlight); },
                          [this](std::string_view text) { text_page_->editor().set_text(text); }},
      state_.identification_code);
  route_drops();
  // The menu the title label opens.
  window_->add_menu("关于", {
                               {"联系作者", [this] { services_.shell.open(std::string(help::maker_web_page)); }},
                               {"关于程序", [this] { select_page(layout::help_page, Labels::keep); }},
                               {"退出程序", [this] { exit(); }},
                           });
  // Closing the window saves the settings.
  window_->on_close([this] { settings_page_->save(); });
}

void MainWindow::build_window_labels() {
  // Each row with a role gets the handler of that role; the result is indexed by role.
  const auto made = ui::build_controls<role::count>(
      *window_, window_controls,
      {{role::title, [this] { window_->show_menu("关于"); }},
       {role::minimize, [this] { window_->minimize(); }},
       {role::exit, [this] { exit(); }},
       {role::stay_on_top, [this] { window_->set_topmost(stay_on_top_box_->checked()); }}});
  stay_on_top_box_ = made[role::stay_on_top];
  page_labels_ = ui::build_controls<layout::page_count>(*window_, page_label_rows);
  for (int i = 0; i < layout::page_count; ++i) {
    // i is captured by value so each label selects its own page.
    page_labels_[static_cast<std::size_t>(i)]->on_click([this, i] { select_page(i, Labels::highlight); });
  }
  build_page_keys();
}

// The keys of tabbed windows: Ctrl+Tab and Ctrl+PgDn to the next page, Ctrl+Shift+Tab and
// Ctrl+PgUp to the previous one, round the ends; Alt with the page's number or with the access key
// of its caption to that page. Each works as a click on the page's label.
void MainWindow::build_page_keys() {
  using Key = ui::Shortcut::Key;
  const auto step = [this](int by) {
    // Adding page_count before the remainder wraps both ways: if page_count were 5, step(-1) from
    // page 0 gives (0 - 1 + 5) % 5 = 4.
    return [this, by] { select_page((current_page() + by + layout::page_count) % layout::page_count, Labels::highlight); };
  };
  window_->on_shortcut({.key = Key::tab, .ctrl = true}, step(1));
  window_->on_shortcut({.key = Key::page_down, .ctrl = true}, step(1));
  window_->on_shortcut({.key = Key::tab, .ctrl = true, .shift = true}, step(-1));
  window_->on_shortcut({.key = Key::page_up, .ctrl = true}, step(-1));
  for (int i = 0; i < layout::page_count; ++i) {
    const auto show = [this, i] { select_page(i, Labels::highlight); };
    window_->on_shortcut({.character = static_cast<char>('1' + i), .alt = true}, show);
    const char letter = layout::access_key(layout::pages[static_cast<std::size_t>(i)].page_caption);
    // A caption without an access key gives '\0' and gets no letter shortcut.
    if (letter != '\0') window_->on_shortcut({.character = letter, .alt = true}, show);
  }
}

void MainWindow::build_pages() {
  std::vector<std::string> captions;
  // Captions in layout order, so page index i is layout::pages[i].
  for (const auto& entry : layout::pages) captions.emplace_back(entry.page_caption);
  pages_ = &window_->add_page_area(layout::page_area, captions);
}

ui::Control& MainWindow::group(std::string_view caption) {
  if (caption == layout::md5_group) return tools_page_->md5_frame();
  if (caption == layout::split_group) return tools_page_->split_frame();
  // Only the MD5 and split frames take drops; any other caption throws.
  throw std::out_of_range("no group that takes drops: " + std::string(caption));
}

void MainWindow::build_overlays() {
  // Kept as a member because the taskbar progress is built on it and holds it by reference.
  taskbar_button_ = services_.toolkit.taskbar_button(*window_);
  taskbar_ = std::make_unique<ui::TaskbarProgress>(*taskbar_button_);
  for (const auto& entry : layout::overlays) {
    auto args = ui::control_spec(Kind::label, entry.text, entry.at, entry.name);
    args.visible = false;
    args.centered = true;
    args.boxed = true;
    args.on_top = true;
    ui::BusyOverlay overlay;
    // Each overlay is a hidden, centered, boxed label on top of its page, with a hidden progress
    // bar beneath.
    overlay.panel = &pages_->page(entry.page).add(args);
    ui::ControlSpec bar;
    bar.kind = Kind::progress_bar;
    bar.name = std::string(entry.name) + "_progress";
    bar.visible = false;
    bar.on_top = true;
    // The bar is inset 12 on each side and sits 8 above the panel's bottom edge: a panel 300 wide
    // gets a bar 276 wide.
    bar.at = {entry.at.left + 12, entry.at.top + entry.at.height - layout::overlay_bar_height - 8, entry.at.width - 24,
              layout::overlay_bar_height};
    overlay.bar = &pages_->page(entry.page).add(bar);
    // kept refers to the overlay stored in overlays_, not the local copy, so the job sink built
    // next binds to the stored one.
    const auto& kept = overlays_[std::string(entry.name)] = overlay;
    // The sink for each overlay is built in place from the taskbar and that overlay, keyed by the
    // overlay's name.
    job_sinks_.emplace(std::piecewise_construct, std::forward_as_tuple(entry.name), std::forward_as_tuple(*taskbar_, kept));
  }
}

void MainWindow::route_drops() {
  // Each handler is a member, checked before every call, so a drop with no handler set does
  // nothing.
  on_file_page_drop = [this](const std::string& text) { file_page_->add_dropped(text); };
  on_text_page_drop = [this](const std::string& dropped) { text_page_->drop_files(dropped); };
  on_text_page_text_drop = [this](const std::string& text) { text_page_->drop_text(text); };
  on_md5_drop = [this](const std::string& text) { tools_page_->drop_on_md5(text); };
  on_split_drop = [this](const std::string& text) { tools_page_->drop_on_split(text); };
  // Files dropped on the window itself reach only the text or file page, whichever is shown; other
  // pages ignore them.
  window_->on_drop_files(nullptr, [this](const std::vector<std::string>& paths) {
    const std::string text = dropped_text(paths);
    const int page = current_page();
    if (page == layout::text_page && on_text_page_drop) on_text_page_drop(text);
    if (page == layout::file_page && on_file_page_drop) on_file_page_drop(text);
  });
  window_->on_drop_text([this](const std::string& text) {
    // Dropped text is taken only while the text page is shown.
    if (current_page() == layout::text_page && on_text_page_text_drop) on_text_page_text_drop(text);
  });
  // Drops on the MD5 and split frames go to their frame whatever the drop on the window does.
  window_->on_drop_files(&tools_page_->md5_frame(), [this](const std::vector<std::string>& paths) {
    if (on_md5_drop) on_md5_drop(dropped_text(paths));
  });
  window_->on_drop_files(&tools_page_->split_frame(), [this](const std::vector<std::string>& paths) {
    if (on_split_drop) on_split_drop(dropped_text(paths));
  });
}

void MainWindow::select_page(int page, Labels labels) {
  // A page outside the range is ignored.
  if (page < 0 || page >= layout::page_count) return;
  pages_->select(page);
  // Labels::keep switches the page and leaves every label's color as it was.
  if (labels == Labels::keep) return;
  for (int i = 0; i < layout::page_count; ++i) {
    page_labels_[static_cast<std::size_t>(i)]->set_color(i == page ? ui::theme::highlight : ui::theme::light_text);
  }
}

int MainWindow::current_page() const { return pages_->selected(); }

void MainWindow::exit() {
  // The settings are saved before the window closes.
  settings_page_->save();
  window_->close();
}

}  // namespace quillet::app
