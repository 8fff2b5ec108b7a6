/*
 * Helpers both encrypted formats share: a read that must fill its buffer, and an output opener
 * that refuses the source as its own target.
 */
#include "format/cipher_files.h"

namespace quillet::format {

bool read_exactly(platform::File& file, std::span<std::uint8_t> buffer) {
  const auto got = file.read(buffer);
  return got && *got == buffer.size();
}

std::unique_ptr<platform::OutputFile> open_output(const FileCipherServices& services, const std::string& source,
                                                  const std::string& target) {
  // same_file also catches a different spelling of the source's path.
  const bool same = source == target || services.files.same_file(source, target);
  auto output = same ? nullptr : std::make_unique<platform::OutputFile>(services.files, target);
  if (!output || !output->ok()) return nullptr;
  return output;
}

}  // namespace quillet::format
