#include "zip/entry_places.h"

namespace quillet::zip {

bool EntryPlaces::take(const EntryPath& path) {
  std::string place;
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0) place += '/';
    place += folded_name(path.parts[i]);
    const bool folder = path.folder || i + 1 < path.parts.size();
    const auto [at, added] = is_folder_.emplace(place, folder);
    // Only a folder may take a place twice, and only when it was a folder before.
    if (!added && !(folder && at->second)) return false;
  }
  return true;
}

bool EntryPlaces::has(std::string_view relative_path) const {
  return is_folder_.find(folded_name(relative_path)) != is_folder_.end();
}

}  // namespace quillet::zip
