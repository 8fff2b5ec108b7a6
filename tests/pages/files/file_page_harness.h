// The file page on fake widgets over a real temporary folder, with every other service faked.
#pragma once

#include "pages/files/file_page.h"
#include "pages/files/file_queue.h"
#include "support/fake_services.h"
#include "support/held_jobs.h"
#include "support/recycle_bin_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillet::pages {

// Message boxes that let a test act at the moment a box is shown, as a user can while a job waits.
class WatchedBoxes final : public ui::MessageBoxes {
public:
  explicit WatchedBoxes(ui::FakeMessageBoxes& inner) : inner_(inner) {}
  ui::Answer show(std::string_view text, std::string_view caption, ui::Icon icon,
                        ui::Buttons buttons) override {
    if (on_show) on_show(text);
    return inner_.show(text, caption, icon, buttons);
  }
  std::function<void(std::string_view)> on_show;

private:
  ui::FakeMessageBoxes& inner_;
};

class FilePageHarness : public ::testing::Test {
protected:
  FilePageHarness() {
    ui::WindowSpec spec;
    spec.caption = "Hushmark 3";
    window_ = toolkit_.create_window(spec);
    fake_window_ = static_cast<ui::FakeWindow*>(window_.get());
    auto& pages = window_->add_page_area({19, 56, 909, 440}, {"0", "1"});
    auto panel = ui::control_spec(ui::Kind::label, "busy", {334, 163, 240, 113}, "file_busy");
    panel.visible = false;
    overlay_.panel = &pages.page(1).add(panel);
    auto bar = ui::control_spec(ui::Kind::progress_bar, "", {346, 258, 216, 10}, "file_busy_progress");
    bar.visible = false;
    overlay_.bar = &pages.page(1).add(bar);
    (void)log_.rewrite_log_file("创建日志文件");
    page_ = std::make_unique<FilePage>(services_, log_, pages.page(1),
                                       FilePageLinks{*window_, overlay_, queue_paths_, format_});
  }

  // Paths are GBK, as everywhere in the program; the folder's own path is ASCII.
  std::string path(const std::string& gbk_name) const { return folder_.root().string() + "/" + gbk_name; }
  void write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(platform::write_whole_file(files_, path(name), bytes));
  }
  std::string read(const std::string& name) {
    return platform::read_whole_file(files_, path(name)).value_or("<missing>");
  }
  bool exists(const std::string& name) const { return files_.exists(path(name)); }
  // What the folder holds besides the program's own folders and the Recycle Bin.
  std::set<std::string> names() const {
    auto all = folder_.names();
    for (const char* own : {"program", "temp", "desktop", "bin"}) all.erase(own);
    return all;
  }

  ui::FakeWindow& window() { return *fake_window_; }
  ui::FakeReportList& list() { return window().find_list("file_queue"); }
  ui::FakeControl& control(std::string_view caption_or_name) { return window().find(caption_or_name); }

  void drop(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += path(name) + "\r\n";
    page_->add_dropped(names.size() == 1 ? path(names.front()) : text);
  }
  std::vector<std::string> column(int index) {
    std::vector<std::string> cells;
    for (int row = 0; row < list().row_count(); ++row) cells.push_back(list().cell(row, index));
    return cells;
  }
  std::vector<std::string> statuses() { return column(queue_column::status); }

  // Types the passwords and presses "开始加解密"; the job runs to its end inside the click.
  void run(const std::string& password, const std::string& repeat) {
    control("file_password").type(password);
    control("file_password_repeat").type(repeat);
    control("开始加解密").click();
  }
  void run(const std::string& password = "pw") { run(password, password); }

  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    const std::string text = folder_.read("program/remenber.log");
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      lines.push_back(text.substr(at, end - at));
    }
    return lines;
  }
  // The category a lines, oldest first, without their date.
  std::vector<std::string> file_lines() {
    std::vector<std::string> lines;
    for (const auto& line : log_lines()) {
      if (line.starts_with("a|2016年11月28日|")) lines.insert(lines.begin(), line.substr(line.find('|', 2) + 1));
    }
    return lines;
  }
  std::vector<std::string> box_texts() { return boxes_.texts(); }

  test_support::FakeServices fake_;
  const test_support::TempFolder& folder_ = fake_.folder;
  platform::LinuxFileSystem& files_ = fake_.files;
  platform::FakeSettingsStore& settings_ = fake_.settings;
  ui::FakeMessageBoxes& boxes_ = fake_.boxes;
  ui::FakeFileDialogs& dialogs_ = fake_.dialogs;
  ui::FakeToolkit& toolkit_ = fake_.toolkit;
  WatchedBoxes watched_boxes_{boxes_};
  // Files replaced by a job go to the folder "bin".
  test_support::RecycleBinFiles bin_{files_, (folder_.root() / "bin").string()};
  // Jobs run inside the click unless a test holds or refuses them.
  test_support::HeldJobLauncher jobs_;
  // The faked services, with boxes a test can watch, a Recycle Bin and jobs a test can hold.
  ui::Services services_ = fake_.with({.files = &bin_, .boxes = &watched_boxes_, .jobs = &jobs_});
  log::ActivityLog log_{files_, fake_.clock, (folder_.root() / "program").string()};
  std::set<std::string> queue_paths_;
  settings::EncryptionFormatChoice format_;
  std::unique_ptr<ui::Window> window_;
  ui::FakeWindow* fake_window_ = nullptr;
  ui::BusyOverlay overlay_;
  std::unique_ptr<FilePage> page_;
};

}  // namespace quillet::pages
