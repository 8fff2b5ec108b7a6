/*
 * Creates the page's three group frames, then each group inside its frame. The member order in the
 * header guarantees that every frame exists before its group is built.
 */
#include "tools/tools_page.h"

namespace quillet::tools {

ToolsPage::ToolsPage(ui::Services& services, log::ActivityLog& log, ui::Container& page, ToolsPageLinks links)
    : md5_frame_(page, Md5Group::frame),
      split_frame_(page, SplitGroup::frame),
      links_frame_(page, LinkGroup::frame),
      md5_(services, md5_frame_, {links.md5_overlay}),
      split_(services, log, split_frame_, {links.split_overlay}),
      links_(links_frame_) {}

}  // namespace quillet::tools
