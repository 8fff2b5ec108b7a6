// The main window: six pages behind a row of page labels, the window-level labels, the busy
// overlays, drops routed by page, and the closing steps.
#pragma once

#include "app/main_window_layout.h"
#include "app/process_state.h"
#include "help/help_page.h"
#include "log/activity_log.h"
#include "log/log_page.h"
#include "pages/files/file_page.h"
#include "pages/text/text_page.h"
#include "settings/settings_page.h"
#include "tools/tools_page.h"
#include "ui/services.h"
#include "ui/taskbar_progress.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quillet::app {

class MainWindow {
public:
  // Builds the window and runs its creation steps; show() puts it on the screen.
  MainWindow(ui::Services& services, ProcessState& state);

  void show();
  // Restores the window and brings it in front of the others.
  void bring_to_front();
  [[nodiscard]] ui::Window& window() { return *window_; }
  [[nodiscard]] log::ActivityLog& activity_log() { return log_; }
  [[nodiscard]] bool is_open() const { return window_->is_open(); }

  enum class Labels { highlight, keep };
  // Shows a page. With Labels::highlight its page label takes the highlight colour and every
  // other page label the normal one; with Labels::keep the labels stay as they are.
  void select_page(int page, Labels labels);
  [[nodiscard]] int current_page() const;
  [[nodiscard]] ui::Container& page(int index) { return pages_->page(index); }
  [[nodiscard]] ui::Control& page_label(int index) { return *page_labels_.at(static_cast<std::size_t>(index)); }
  // The frame of the MD5 or the split group (layout::md5_group, layout::split_group).
  [[nodiscard]] ui::Control& group(std::string_view caption);

  // Where the pages take the drops meant for them: files for page 0 (as one text), text dragged
  // onto page 0, files for the file queue (as one text), and files dropped on the MD5 and split
  // group boxes.
  std::function<void(const std::string&)> on_text_page_drop;
  std::function<void(const std::string&)> on_text_page_text_drop;
  std::function<void(const std::string&)> on_file_page_drop;
  std::function<void(const std::string&)> on_md5_drop;
  std::function<void(const std::string&)> on_split_drop;
  // Files from the command line (this start's, or a later start's): queued on the file page, which
  // is shown.
  void take_command_line_files(const std::vector<std::string>& paths);
  // The "退出" label and the menu item "退出程序".
  void exit();

private:
  void build();
  void build_window_labels();
  void build_page_keys();
  void build_pages();
  void build_overlays();
  void route_drops();
  // The sink of a job: its busy overlay and the task bar button.
  [[nodiscard]] const ui::ProgressSink& overlay(std::string_view name) const { return job_sinks_.at(std::string(name)); }

  ui::Services& services_;
  ProcessState& state_;
  log::ActivityLog log_;
  std::unique_ptr<ui::Window> window_;
  ui::PageArea* pages_ = nullptr;
  std::array<ui::Control*, layout::page_count> page_labels_{};
  std::map<std::string, ui::BusyOverlay> overlays_;
  std::unique_ptr<ui::TaskbarButton> taskbar_button_;
  std::unique_ptr<ui::TaskbarProgress> taskbar_;
  std::map<std::string, ui::TaskbarProgress::Sink> job_sinks_;
  ui::Control* stay_on_top_box_ = nullptr;
  // Pages, made after the window whose controls they use.
  std::unique_ptr<settings::SettingsPage> settings_page_;
  std::unique_ptr<log::LogPage> log_page_;
  std::unique_ptr<pages::FilePage> file_page_;
  std::unique_ptr<pages::TextPage> text_page_;
  std::unique_ptr<tools::ToolsPage> tools_page_;
  std::unique_ptr<help::HelpPage> help_page_;
};

}  // namespace quillet::app
