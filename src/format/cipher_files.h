// The file handling both encrypted formats share.
#pragma once

#include "format/file_cipher.h"
#include "platform/output_file.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quillet::format {

// True when the whole buffer was filled: a read stops short only at the end of the file.
[[nodiscard]] bool read_exactly(platform::File& file, std::span<std::uint8_t> buffer);

// The output for target, or nothing when target names the source itself or its temporary file
// cannot be made.
[[nodiscard]] std::unique_ptr<platform::OutputFile> open_output(const FileCipherServices& services,
                                                                const std::string& source, const std::string& target);

}  // namespace quillet::format
