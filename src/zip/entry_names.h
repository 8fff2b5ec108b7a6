// What an entry's name in an archive means below the folder it is extracted into.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::zip {

struct EntryPath {
  std::vector<std::string> parts;  // folder names, then the entry's own name; empty only for "./"
  bool folder = false;             // the name ends with a separator (or "."): the entry is a folder
};

// The parts of a GBK entry name, separated by "/" or "\"; "." parts and empty parts are dropped.
// nullopt for a name that would leave the destination folder or name no file there: an empty
// name, an absolute one, one with a ":" (a drive letter or a stream) or a zero byte, and one
// with a part made only of dots and blanks other than "." (which Windows may read as "..").
[[nodiscard]] std::optional<EntryPath> entry_path(std::string_view name);

// A GBK name or path as a file system that ignores case and trailing dots and blanks sees it
// (Windows does both): ASCII letters in lower case, each part without its trailing dots and
// blanks, "." and empty parts dropped (all but a leading one), the parts joined by "/" whichever
// separator they had. Two names that fold alike may name one file.
[[nodiscard]] std::string folded_name(std::string_view name);

}  // namespace quillet::zip
