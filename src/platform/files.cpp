#include "platform/files.h"

#include "platform/output_file.h"

#include <vector>

namespace quillet::platform {

std::optional<std::string> read_whole_file(FileSystem& fs, const std::string& path) {
  const auto file = fs.open(path, OpenMode::read);
  if (!file) return std::nullopt;
  const auto size = file->size();
  if (!size) return std::nullopt;
  std::string data(static_cast<std::size_t>(*size), '\0');
  const auto got = file->read({reinterpret_cast<std::uint8_t*>(data.data()), data.size()});
  if (!got) return std::nullopt;
  data.resize(*got);
  return data;
}

bool write_whole_file(FileSystem& fs, const std::string& path, std::string_view data) {
  OutputFile out(fs, path);
  if (!out.ok()) return false;
  if (!out.file().write({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()})) return false;
  return out.commit();
}

}  // namespace quillet::platform
