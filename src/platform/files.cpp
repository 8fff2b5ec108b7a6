#include "platform/files.h"

#include "platform/output_file.h"

#include <vector>

namespace quillet::platform {

std::optional<std::string> read_whole_file(FileSystem& fs, const std::string& path) {
<<<<<<< HEAD
  std::string data;
  if (!read_whole_file(fs, path, data)) return std::nullopt;
  return data;
=======
  const auto file = fs.open(path, OpenMode::read);
  if (!file) return std::nullopt;
  std::string data;
  if (const auto size = file->size()) data.reserve(static_cast<std::size_t>(*size));
  std::vector<std::uint8_t> buffer(64 * 1024);
  while (true) {
    const auto got = file->read(buffer);
    if (!got) return std::nullopt;
    if (*got == 0) return data;
    data.append(reinterpret_cast<const char*>(buffer.data()), *got);
  }
>>>>>>> main
}

bool read_whole_file(FileSystem& fs, const std::string& path, std::string& contents) {
  const auto file = fs.open(path, OpenMode::read);
  if (!file) return false;
  const auto size = file->size();
  if (!size) return false;
  // Only bytes beyond the old size are filled before they are read over.
  contents.resize(static_cast<std::size_t>(*size));
  const auto got = file->read({reinterpret_cast<std::uint8_t*>(contents.data()), contents.size()});
  if (!got) return false;
  contents.resize(*got);
  return true;
}

bool write_whole_file(FileSystem& fs, const std::string& path, std::string_view data) {
  OutputFile out(fs, path);
  if (!out.ok()) return false;
  if (!out.file().write({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()})) return false;
  return out.commit();
}

}  // namespace quillet::platform
