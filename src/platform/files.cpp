#include "platform/files.h"

#include "platform/output_file.h"

#include <vector>

namespace quillet::platform {

std::optional<std::string> read_whole_file(FileSystem& fs, const std::string& path) {
  std::string data;
  if (!read_whole_file(fs, path, data)) return std::nullopt;
  return data;
}

bool read_whole_file(FileSystem& fs, const std::string& path, std::string& contents) {
  const auto file = fs.open(path, OpenMode::read);
  if (!file) return false;
  // The size the file reports is read straight into the memory contents already holds; only
  // bytes beyond its old size are filled before they are read over.
  const auto size = file->size();
  contents.resize(size && *size > 0 ? static_cast<std::size_t>(*size) : 0);
  const auto got = file->read({reinterpret_cast<std::uint8_t*>(contents.data()), contents.size()});
  if (!got) return false;
  contents.resize(*got);
  // Then whatever the size left out: a pipe reports none, a file may have grown.
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (;;) {
    const auto more = file->read(buffer);
    if (!more) return false;
    if (*more == 0) return true;
    contents.append(reinterpret_cast<const char*>(buffer.data()), *more);
  }
}

bool write_whole_file(FileSystem& fs, const std::string& path, std::string_view data, Existing existing) {
  OutputFile out(fs, path, existing);
  if (!out.ok()) return false;
  if (!out.file().write({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()})) return false;
  return out.commit();
}

}  // namespace quillet::platform
