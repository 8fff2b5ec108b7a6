// The log page: the activity log in a list, filtered by category; clearing the log; exporting the
// listed rows to a text file. The list is filled only when the user asks for it.
#pragma once

#include "log/activity_log.h"
#include "log/log_view.h"
#include "ui/services.h"

#include <array>

namespace quillet::log {

// What the page needs of the main window.
struct LogPageLinks {
  const ui::Control& limit_box;  // the settings page's log-limit box, read each time the log is viewed
};

class LogPage {
public:
  LogPage(ui::Services& services, ActivityLog& log, ui::Container& page, LogPageLinks links);

  // The handlers of "查看日志", "清除日志" and "导出日志到文本".
  void view();
  void clear();
  void export_rows();

private:
  void select(LogFilter filter);
  // Replaces the log by its one "清理日志文件" line and says how that went.
  void clear_log_file();

  ui::Services& services_;
  ActivityLog& log_;
  const ui::Control& limit_box_;
  ui::ReportList* list_ = nullptr;
  std::array<ui::Control*, 5> filter_buttons_{};
  LogLister lister_;
  LogFilter filter_ = LogFilter::all;
};

}  // namespace quillet::log
