#include "platform/files.h"

#include "platform/output_file.h"

#include <vector>

namespace quillet::platform {

std::optional<std::string> read_whole_file(FileSystem& fs, const std::string& path) {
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
}

bool write_whole_file(FileSystem& fs, const std::string& path, std::string_view data) {
  OutputFile out(fs, path);
  if (!out.ok()) return false;
  if (!out.file().write({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()})) return false;
  return out.commit();
}

}  // namespace quillet::platform
