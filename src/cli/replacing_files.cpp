#include "cli/replacing_files.h"

#include <string_view>
#include <utility>

namespace quillet::cli {
namespace {

// Said after the name of a file that was kept: without --force, and with it where the system could
// not retire the file (the Recycle Bin did not take it).
constexpr std::string_view kept_message = "exists, so it was kept and nothing replaced it (--force replaces it)";
constexpr std::string_view not_retired_message =
    "exists and the Recycle Bin did not take it, so it was kept and nothing replaced it";

}  // namespace

bool ReplacingFiles::retire(const std::string& path, const std::string& spare) {
  if (force_ && inner_.retire(path, spare)) return true;
  const std::lock_guard lock(mutex_);
  kept_.push_back(path + ": " + std::string(force_ ? not_retired_message : kept_message));
  return false;
}

std::vector<std::string> ReplacingFiles::take_kept_lines() {
  const std::lock_guard lock(mutex_);
  return std::exchange(kept_, {});
}

}  // namespace quillet::cli
