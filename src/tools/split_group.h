// The group "文件分割及合并(可拖放)" of the tools page: the source file and the target folder,
// picked in the file dialog or by a drop, the piece size, and the split as a background job that
// writes the pieces and their merge script and records the split in the activity log.
#pragma once

#include "log/activity_log.h"
#include "ui/group.h"
#include "ui/services.h"

#include <string>

namespace quillet::tools {

// What the group needs of the main window.
struct SplitGroupLinks {
  const ui::ProgressSink& overlay;  // shown while the job runs
};

class SplitGroup {
public:
  static constexpr ui::GroupFrame frame{"文件分割及合并(可拖放)", {460, 6, 441, 196}};

  // Creates the group's controls in group, its container (see ui/group.h).
  SplitGroup(ui::Services& services, log::ActivityLog& log, ui::Container& group, SplitGroupLinks links);

  // Files dropped on the group box, as one text: taken as the source, as if picked in the dialog.
  void drop(const std::string& text);

private:
  void take_source(const std::string& path);
  void browse_folder();
  void run_job(ui::JobScope& scope);

  ui::Services& services_;
  log::ActivityLog& log_;
  ui::Job job_;
  ui::Control* source_box_ = nullptr;
  ui::Control* folder_box_ = nullptr;
  ui::Control* size_box_ = nullptr;
  ui::Control* start_button_ = nullptr;
};

}  // namespace quillet::tools
