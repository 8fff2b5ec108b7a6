#include "tools/tools_page.h"

namespace quillet::tools {

ToolsPage::ToolsPage(ui::Services& services, log::ActivityLog& log, ui::Container& page, ToolsPageLinks links)
    : md5_(services, page, {links.md5_overlay}), split_(services, log, page, {links.split_overlay}), links_(page) {}

}  // namespace quillet::tools
