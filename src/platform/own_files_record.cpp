/*
 * Scans a record entry by entry, splitting at each zero byte, and makes an entry by adding that
 * byte to a name.
 */
#include "platform/own_files_record.h"

#include <string_view>

namespace quillet::platform {

bool record_lists(std::string_view record, std::string_view name) {
  while (!record.empty()) {
    const auto end = record.find('\0');
    if (record.substr(0, end) == name) return true;
    // Bytes after the last zero byte are still compared as one whole entry before the scan stops.
    if (end == std::string_view::npos) break;
    record.remove_prefix(end + 1);
  }
  return false;
}

std::string record_entry(std::string_view name) {
  std::string entry(name);
  entry.push_back('\0');
  return entry;
}

}  // namespace quillet::platform
