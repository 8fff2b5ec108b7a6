// The group "取MD5值(支持拖放文件)" of the tools page: a file named in the MD5 box, by the file
// dialog or by a drop, is digested in a background job, and the box then shows the digest.
#pragma once

#include "ui/group.h"
#include "ui/services.h"

#include <string>

namespace quillet::tools {

// What the group needs of the main window.
struct Md5GroupLinks {
  const ui::ProgressSink& overlay;  // shown while the job runs
};

class Md5Group {
public:
  static constexpr ui::GroupFrame frame{"取MD5值(支持拖放文件)", {8, 6, 440, 196}};

  // Creates the group's controls in group, its container (see ui/group.h).
  Md5Group(ui::Services& services, ui::Container& group, Md5GroupLinks links);

  // Files dropped on the group box, as one text.
  void drop(const std::string& text);

private:
  void open_file();
  void change_case();
  void run_job(ui::JobScope& scope);

  ui::Services& services_;
  ui::Job job_;
  ui::Control* box_ = nullptr;
  ui::Control* upper_box_ = nullptr;
  ui::Control* start_button_ = nullptr;
};

}  // namespace quillet::tools
