// Page 1 of the main window: the file queue with its buttons and context menu, the password
// boxes and check boxes, and the button that starts the batch file job.
#pragma once

#include "pages/files/file_queue.h"
#include "log/activity_log.h"
#include "settings/encryption_format_choice.h"
#include "ui/jobs.h"
#include "ui/password_boxes.h"
#include "ui/services.h"

#include <set>
#include <string>
#include <vector>

namespace quillet::pages {

inline constexpr std::string_view file_queue_menu = "表格右键菜单";

// What the page needs of the main window and the process around it.
struct FilePageLinks {
  ui::Window& window;                    // holds the context menu
  const ui::ProgressSink& overlay;        // the page's busy overlay
  std::set<std::string>& queue_paths;    // the process's set of queued paths
  settings::EncryptionFormatChoice& format;  // the format of the job's encryptions, shown on the page
};

class FilePage {
public:
  // page: the page the controls go on.
  FilePage(ui::Services& services, log::ActivityLog& log, ui::Container& page, FilePageLinks links);

  // Files dropped on the window while the page shows: one path, or several each followed by "\r\n".
  void add_dropped(const std::string& text);
  // The files named on the command line; paths already queued are skipped without a word.
  void add_command_line(const std::vector<std::string>& paths);

  // The password boxes, which the password recovery fills.
  [[nodiscard]] ui::Control& password_box() { return *passwords_.password; }
  [[nodiscard]] ui::Control& repeat_box() { return *passwords_.repeat; }

private:
  void add_from_dialog();
  void remove_selected();
  void remove_all();
  void start_job();

  ui::Services& services_;
  log::ActivityLog& log_;
  ui::Window& window_;
  settings::EncryptionFormatChoice& format_;
  ui::Job job_;
  ui::ReportList* list_ = nullptr;
  FileQueue queue_;
  ui::PasswordBoxes passwords_;
  ui::Control* no_log_ = nullptr;
  ui::Control* compress_ = nullptr;
  ui::Control* start_ = nullptr;
  ui::Control* format_label_ = nullptr;
};

}  // namespace quillet::pages
