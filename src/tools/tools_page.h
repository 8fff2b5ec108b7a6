// Page 2, "其他操作": the MD5 group, the split group and the download-address group, and the files
// dropped on the first two.
#pragma once

#include "log/activity_log.h"
#include "tools/link_group.h"
#include "tools/md5_group.h"
#include "tools/split_group.h"
#include "ui/services.h"

#include <string>

namespace quillet::tools {

// What the page needs of the main window.
struct ToolsPageLinks {
  const ui::ProgressSink& md5_overlay;
  const ui::ProgressSink& split_overlay;
};

class ToolsPage {
public:
  ToolsPage(ui::Services& services, log::ActivityLog& log, ui::Container& page, ToolsPageLinks links);

  // Files dropped on the group boxes, as one text.
  void drop_on_md5(const std::string& text) { md5_.drop(text); }
  void drop_on_split(const std::string& text) { split_.drop(text); }
  // The frames that take those drops.
  [[nodiscard]] ui::Control& md5_frame() const { return md5_frame_.frame(); }
  [[nodiscard]] ui::Control& split_frame() const { return split_frame_.frame(); }

private:
  // The three frames, made before the contents of any.
  ui::Group md5_frame_;
  ui::Group split_frame_;
  ui::Group links_frame_;
  Md5Group md5_;
  SplitGroup split_;
  LinkGroup links_;
};

}  // namespace quillet::tools
