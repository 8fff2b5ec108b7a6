/*
 * Converts the dialogs' "|"-separated filter into the system's zero-separated form. It also splits
 * a dialog's zero-separated selection into full paths.
 */
#include "ui/file_dialogs.h"

#include "text/gbk.h"

namespace quillet::ui {

std::string system_filter(std::string_view filter) {
  if (filter.empty()) return {};
  const auto pieces = text::split(filter, "|");
  std::string out;
  // Pieces are taken two at a time, and an odd last piece is dropped: "a|*.a|b" gives
  // "a\0*.a\0\0".
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    out += pieces[i];
    out += '\0';
    out += pieces[i + 1];
    out += '\0';
  }
  if (out.empty()) return {};
  out += '\0';
  return out;
}

std::vector<std::string> selected_paths(std::string_view selection) {
  std::vector<std::string_view> parts;
  while (!selection.empty() && selection.front() != '\0') {
    const auto end = selection.find('\0');
    parts.push_back(selection.substr(0, end));
    if (end == std::string_view::npos) break;
    selection.remove_prefix(end + 1);
  }
  // No part, or one part that is already a full path, is returned as it is.
  if (parts.size() <= 1) return {parts.begin(), parts.end()};
  std::string folder(parts.front());
  // The last character, not a second byte of a double-byte character, must be the backslash.
  if (text::find_last(folder, "\\") != folder.size() - 1) folder += '\\';
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + std::string(parts[i]));
  return paths;
}

}  // namespace quillet::ui
