/*
 * Gives each file of a batch a place: its lower-cased bare names and whether it must go alone. Two
 * places are then compared to see whether the later file waits for the earlier one.
 */
#include "cli/batch_order.h"

#include "platform/ordered_parallel_map.h"
#include "text/gbk.h"

#include <algorithm>
#include <string_view>

namespace quillet::cli {
namespace {

// Takes off the folder that folder_of reports and any separators left after it, then lower-cases
// ASCII letters only.
std::string lower_name(const platform::FileSystem& files, const std::string& path) {
  std::string_view name = path;
  name.remove_prefix(files.folder_of(path).size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  return text::to_lower_ascii(name);
}

}  // namespace

BatchPlace batch_place(const platform::FileSystem& files, std::initializer_list<std::string> paths, bool alone) {
  BatchPlace place{{}, alone};
  if (paths.size() > 0) {
    const auto size = files.file_size(*paths.begin());
    // A missing file fails at once; one whose size cannot be read otherwise may be anything.
    if (size ? *size >= alone_from_size : files.exists(*paths.begin())) place.alone = true;
  }
  for (const auto& path : paths) place.names.push_back(lower_name(files, path));
  return place;
}

// One core gives 4 files in flight; two or more cores are capped at 8.
int batch_width() { return std::min(8, 4 * platform::core_count()); }

bool waits_for(const BatchPlace& later, const BatchPlace& earlier) {
  // A file that goes alone orders itself against every other file, whichever side it is on.
  if (later.alone || earlier.alone) return true;
  // Otherwise the later file waits only when it shares a name with the earlier one. An empty names
  // list never shares one.
  return std::ranges::any_of(later.names, [&](const std::string& name) {
    return std::ranges::find(earlier.names, name) != earlier.names.end();
  });
}

}  // namespace quillet::cli
