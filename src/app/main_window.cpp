#include "app/main_window.h"

#include "app/drops.h"
#include "help/addresses.h"
#include "ui/captioned_box.h"
#include "settings/identification.h"
#include "settings/password_recovery.h"
#include "settings/setting_names.h"

namespace quillet::app {
namespace {

using ui::Kind;

ui::ControlSpec label(std::string_view caption, ui::Rect at, ui::Color color = ui::theme::light_text) {
  ui::ControlSpec args;
  args.kind = Kind::label;
  args.caption = caption;
  args.at = at;
  args.color = color;
  return args;
}

}  // namespace

MainWindow::MainWindow(platform::Services& services, ProcessState& state)
    : services_(services), state_(state), log_(services.files, services.clock, services.folders.program_folder()) {
  ui::WindowSpec args;
  args.caption = layout::caption;
  args.width = layout::width;
  args.height = layout::height;
  args.background = ui::theme::background;
  window_ = services_.toolkit.create_window(args);
  build();

  // Creation steps that follow the layout.
  select_page(layout::help_page, Labels::keep);
  for (ui::Control* l : page_labels_) l->set_color(ui::theme::light_text);
  general_settings_->load_general_settings(
      {[this](int page) { select_page(page, Labels::keep); }, layout::page_count, &recovery_->question_box()});
  if (!log_.exists()) (void)log_.rewrite_log_file(log::lines::log_created);
  state_.identification_code =
      settings::identification_code(services_.machine.disk_serial(), services_.machine.processor_id());
  help_page_->show_identification_code(state_.identification_code);
  if (state_.started_with_files) {
    select_page(layout::file_page, Labels::highlight);
    file_page_->add_command_line(state_.command_line_files);
  }
}

void MainWindow::show() { window_->show(); }

void MainWindow::build() {
  build_window_labels();
  build_pages();
  general_settings_ = std::make_unique<settings::GeneralSettingsGroup>(services_, log_, page(layout::settings_page),
                                                                       *window_);
  remember_page_box = &general_settings_->remember_page_box();
  remember_position_box = &general_settings_->remember_position_box();
  log_page_ = std::make_unique<log::LogPage>(services_, log_, page(layout::log_page), general_settings_->log_limit_box());
  build_settings_groups();
  build_overlays();
  file_page_ = std::make_unique<core::FilePage>(services_, log_, *window_, page(layout::file_page),
                                                overlay("file_busy"), state_.queue_paths);
  on_file_page_drop = [this](const std::string& text) { file_page_->add_dropped(text); };
  text_page_ = std::make_unique<core::TextPage>(services_, log_, page(layout::text_page));
  on_text_page_drop = [this](const std::string& dropped) { text_page_->drop_files(dropped); };
  on_text_page_text_drop = [this](const std::string& text) { text_page_->drop_text(text); };
  build_tools_page();
  help_page_ = std::make_unique<help::HelpPage>(
      services_, pages_->page(layout::help_page),
      help::HelpPageLinks{*window_, *stay_on_top_box_, [this] { select_page(layout::text_page, Labels::highlight); }},
      state_.identification_code);
  help_page_->replace_editor_text = [this](std::string_view text) { text_page_->editor().set_text(text); };
  route_drops();
  window_->add_menu("关于", {
                               {"联系作者", [this] { services_.shell.open(std::string(help::maker_web_page)); }},
                               {"关于程序", [this] { select_page(layout::help_page, Labels::keep); }},
                               {"退出程序", [this] { exit(); }},
                           });
  window_->on_close([this] { save_on_exit(); });
}

void MainWindow::build_window_labels() {
  auto title = label(layout::product_name, layout::title_label);
  title.bold = true;
  window_->add(title).on_click([this] { window_->show_menu("关于"); });
  window_->add(label("最小化", layout::minimize_label)).on_click([this] { window_->minimize(); });
  window_->add(label("退出", layout::exit_label)).on_click([this] { exit(); });

  stay_on_top_box_ = &ui::add_captioned_box(
      *window_, {layout::stay_on_top_caption, layout::stay_on_top_box, layout::stay_on_top_label, "stay_on_top"},
      [this] { window_->set_topmost(stay_on_top_box_->checked()); });
  window_->add(label("", layout::version_label));

  for (int i = 0; i < layout::page_count; ++i) {
    const auto& entry = layout::pages[static_cast<std::size_t>(i)];
    auto args = label(entry.label, entry.label_at);
    args.bold = true;
    page_labels_[static_cast<std::size_t>(i)] = &window_->add(args);
    page_labels_[static_cast<std::size_t>(i)]->on_click([this, i] { select_page(i, Labels::highlight); });
  }
}

void MainWindow::build_pages() {
  std::vector<std::string> captions;
  for (const auto& entry : layout::pages) captions.emplace_back(entry.page_caption);
  pages_ = &window_->add_page_area(layout::page_area, captions);
  for (const auto& group : layout::groups) {
    ui::ControlSpec args;
    args.kind = Kind::group_box;
    args.caption = group.caption;
    args.at = group.at;
    groups_[std::string(group.caption)] = &pages_->page(group.page).add(args);
  }
}

void MainWindow::build_settings_groups() {
  ui::Container& settings_page = page(layout::settings_page);
  entry_password_ = std::make_unique<settings::EntryPasswordGroup>(services_, log_, settings_page,
                                                                   state_.no_password_locker_value);
  recovery_ = std::make_unique<settings::RecoveryGroup>(services_, log_, settings_page);
  recovery_->show_page = [this](settings::PasswordKind kind) {
    select_page(kind == settings::PasswordKind::text ? layout::text_page : layout::file_page, Labels::keep);
  };
  recovery_->fill_passwords = [this](settings::PasswordKind kind, const std::string& password) {
    if (kind == settings::PasswordKind::text) {
      settings::put_recovered_password(text_page_->password_box(), text_page_->repeat_box(), password);
    } else {
      settings::put_recovered_password(file_page_->password_box(), file_page_->repeat_box(), password);
    }
  };
  maintenance_ = std::make_unique<settings::MaintenanceGroup>(services_, settings_page, *window_);
}

void MainWindow::build_overlays() {
  for (const auto& entry : layout::overlays) {
    auto args = label(entry.text, entry.at);
    args.name = entry.name;
    args.visible = false;
    args.centered = true;
    args.boxed = true;
    args.on_top = true;
    ui::BusyOverlay overlay;
    overlay.panel = &pages_->page(entry.page).add(args);
    ui::ControlSpec bar;
    bar.kind = Kind::progress_bar;
    bar.name = std::string(entry.name) + "_progress";
    bar.visible = false;
    bar.on_top = true;
    bar.at = {entry.at.left + 12, entry.at.top + entry.at.height - layout::overlay_bar_height - 8, entry.at.width - 24,
              layout::overlay_bar_height};
    overlay.bar = &pages_->page(entry.page).add(bar);
    overlays_[std::string(entry.name)] = overlay;
  }
}

void MainWindow::build_tools_page() {
  ui::Container& tools = pages_->page(layout::tools_page);
  md5_group_ = std::make_unique<tools::Md5Group>(services_, tools, overlay("md5_busy"));
  split_group_ = std::make_unique<tools::SplitGroup>(services_, log_, tools, overlay("split_busy"));
  link_group_ = std::make_unique<tools::LinkGroup>(tools);
  on_md5_drop = [this](const std::string& text) { md5_group_->drop(text); };
  on_split_drop = [this](const std::string& text) { split_group_->drop(text); };
}

void MainWindow::route_drops() {
  window_->on_drop_files(nullptr, [this](const std::vector<std::string>& paths) {
    const std::string text = dropped_text(paths);
    const int page = current_page();
    if (page == layout::text_page && on_text_page_drop) on_text_page_drop(text);
    if (page == layout::file_page && on_file_page_drop) on_file_page_drop(text);
  });
  window_->on_drop_text([this](const std::string& text) {
    if (current_page() == layout::text_page && on_text_page_text_drop) on_text_page_text_drop(text);
  });
  window_->on_drop_files(&group(layout::md5_group), [this](const std::vector<std::string>& paths) {
    if (on_md5_drop) on_md5_drop(dropped_text(paths));
  });
  window_->on_drop_files(&group(layout::split_group), [this](const std::vector<std::string>& paths) {
    if (on_split_drop) on_split_drop(dropped_text(paths));
  });
}

void MainWindow::select_page(int page, Labels labels) {
  if (page < 0 || page >= layout::page_count) return;
  pages_->select(page);
  if (labels == Labels::keep) return;
  for (int i = 0; i < layout::page_count; ++i) {
    page_labels_[static_cast<std::size_t>(i)]->set_color(i == page ? ui::theme::highlight : ui::theme::light_text);
  }
}

int MainWindow::current_page() const { return pages_->selected(); }

void MainWindow::exit() {
  save_on_exit();
  window_->close();
}

void MainWindow::save_on_exit() {
  if (remember_page_box && remember_page_box->checked()) {
    services_.settings.write_setting(settings::names::save_page, std::to_string(current_page()));
  }
  if (remember_position_box && remember_position_box->checked()) {
    services_.settings.write_setting(settings::names::save_window, "1");
    services_.settings.write_setting(settings::names::window_left, static_cast<std::int32_t>(window_->left()));
    services_.settings.write_setting(settings::names::window_top, static_cast<std::int32_t>(window_->top()));
  }
}

}  // namespace quillet::app
