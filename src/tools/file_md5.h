// The MD5 digest of a file of any size, read in pieces of bounded size.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace quillet::tools {

// The size of one read; two pieces are in memory at a time.
inline constexpr std::size_t md5_piece_size = 8'388'608;

enum class Md5Failure {
  cannot_open,         // missing, locked against reading, or not a file
  read_failed,         // a read error part-way through
  changed_while_read,  // the file ended before the size it had when it was opened
};

// Called after each piece has been hashed, with the bytes hashed so far and the size of the file.
using Md5Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// The digest as 32 lowercase hexadecimal digits, or why there is none. The next piece is read
// while the last one is hashed, so the time taken is that of MD5 alone for a file in the cache.
[[nodiscard]] std::variant<std::string, Md5Failure> file_md5(platform::FileSystem& files, const std::string& path,
                                                              const Md5Progress& progress = {});

// The message that tells the user about a failure.
[[nodiscard]] std::string_view md5_failure_message(Md5Failure failure);

}  // namespace quillet::tools
