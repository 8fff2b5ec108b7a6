/*
 * Decides text files by the name's last three bytes and reads one within max_text_file_size,
 * checking the size before reading and again after, then keeping only the text before any zero
 * byte.
 */
#include "pages/text/text_files.h"

#include "crypto/bytes.h"

#include <array>

namespace quillet::pages {

bool is_text_file_name(std::string_view path) {
  constexpr std::array<std::string_view, 4> endings{"txt", "tml", "ini", "log"};
  if (path.size() < 3) return false;
  const std::string_view last = path.substr(path.size() - 3);
  for (const auto ending : endings) {
    if (last == ending) return true;
  }
  return false;
}

std::variant<std::string, TextFileError> read_text_file(platform::FileSystem& files, const std::string& path) {
  if (files.is_directory(path)) return TextFileError::unreadable;
  const auto size = files.file_size(path);
  if (!size) return TextFileError::unreadable;
  // The reported size is checked first, so an oversized file is never read.
  if (*size > max_text_file_size) return TextFileError::too_large;
  auto bytes = platform::read_whole_file(files, path);
  if (!bytes) return TextFileError::unreadable;
  // The file may have grown since its size was taken.
  if (static_cast<std::int64_t>(bytes->size()) > max_text_file_size) return TextFileError::too_large;
  // e.g. the bytes a, b, zero, c, d become "ab".
  bytes->resize(crypto::text_of(*bytes).size());
  return std::move(*bytes);
}

}  // namespace quillet::pages
