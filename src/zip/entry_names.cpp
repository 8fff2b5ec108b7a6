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

std::string folded_name(std::string_view name) {
  std::vector<std::string> parts;
  bool leading = true;
  for (const auto& piece : text::split(name, "/")) {
    for (const auto& part : text::split(piece, "\\")) {
      // An empty first part is the root of an absolute path; elsewhere empty parts mean nothing.
      const bool keep = part != "." && (leading || !part.empty());
      leading = false;
      if (!keep) continue;
      std::string f = text::to_lower_ascii(part);
      // A trailing "." or " " is never the second byte of a double-byte character.
      if (!only_dots_and_blanks(f)) {
        while (f.back() == '.' || f.back() == ' ') f.pop_back();
      }
      parts.push_back(std::move(f));
    }
  }
  std::string folded;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) folded += '/';
    folded += parts[i];
  }
  return folded;
}

}  // namespace quillet::zip
