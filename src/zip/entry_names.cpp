#include "zip/entry_names.h"

#include "text/gbk.h"

#include <algorithm>

namespace quillet::zip {
namespace {

bool only_dots_and_blanks(std::string_view part) {
  return std::all_of(part.begin(), part.end(), [](char c) { return c == '.' || c == ' '; });
}

}  // namespace

std::optional<EntryPath> entry_path(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name.front() == '/' || name.front() == '\\' || text::contains(name, ":")) return std::nullopt;
  EntryPath path;
  for (const auto& piece : text::split(name, "/")) {
    for (auto& part : text::split(piece, "\\")) {
      if (part.empty() || part == ".") continue;
      if (only_dots_and_blanks(part)) return std::nullopt;
      path.parts.push_back(std::move(part));
    }
  }
  const std::string last = text::split(text::split(name, "/").back(), "\\").back();
  path.folder = last.empty() || last == ".";
  // "./" names the destination folder itself; nothing else may come down to no part at all.
  if (path.parts.empty() && !path.folder) return std::nullopt;
  return path;
}

}  // namespace quillet::zip
