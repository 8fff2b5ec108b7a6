// Where the entries of one archive land below the destination folder, to find entries that would
// land on one another: two files of one name, a file and a folder of one name, or a file that
// another entry needs as a folder ("a" and "a/b"). Names are compared as folded_name folds them,
// as a file system that ignores case and trailing dots and blanks would see them.
#pragma once

#include "zip/entry_names.h"

#include <map>
#include <string>
#include <string_view>

namespace quillet::zip {

class EntryPlaces {
public:
  // Takes the places of an entry: its folders and, for a file entry, the file. False when one of
  // them clashes with a place taken before; a folder may be named more than once.
  [[nodiscard]] bool take(const EntryPath& path);
  // Whether an entry taken lands on the path, relative to the destination folder: as its file,
  // one of its folders or the folder entry itself.
  [[nodiscard]] bool has(std::string_view relative_path) const;

private:
  std::map<std::string, bool, std::less<>> is_folder_;  // by folded relative path
};

}  // namespace quillet::zip
