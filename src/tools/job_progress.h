// Progress of a tools job on its busy overlay's bar, passed on only when the percentage changes.
#pragma once

#include "ui/jobs.h"

#include <cstdint>

namespace quillet::tools {

class JobProgress {
public:
  explicit JobProgress(const ui::JobScope& scope) : scope_(scope) {}

  void operator()(std::int64_t done, std::int64_t total) {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    if (percent == shown_) return;
    shown_ = percent;
    scope_.progress(percent);
  }

private:
  const ui::JobScope& scope_;
  int shown_ = 0;
};

}  // namespace quillet::tools
