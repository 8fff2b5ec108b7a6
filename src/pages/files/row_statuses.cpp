#include "pages/files/row_statuses.h"

#include <algorithm>
#include <utility>

namespace quillet::pages {

RowStatuses::RowStatuses(ui::ReportList& list, int key_column, int status_column)
    : list_(list), key_column_(key_column), status_column_(status_column) {}

void RowStatuses::show(std::string_view key, int last_seen, std::string_view text) {
  const std::lock_guard lock(mutex_);
  // The row shown last is the one that changes most: it is looked for from the back.
  const auto same = std::find_if(pending_.rbegin(), pending_.rend(), [&](const Pending& p) { return p.key == key; });
  if (same != pending_.rend()) {
    same->last_seen = last_seen;
    same->text = text;
    return;
  }
  pending_.push_back({std::string(key), last_seen, std::string(text)});
}

void RowStatuses::write() {
  std::vector<Pending> due;
  {
    const std::lock_guard lock(mutex_);
    due = std::exchange(pending_, {});
  }
  for (const Pending& p : due) (void)list_.set_cell_of(key_column_, p.key, p.last_seen, status_column_, p.text);
}

}  // namespace quillet::pages
