// An output written behind in pieces of uneven sizes, as the file ciphers write theirs: some end
// inside a page, and there are enough of them for flushes to run beside the writes.
#pragma once

#include "platform/background_flush.h"
#include "platform/files.h"
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>

namespace quillet::platform {

// Writes and commits the output to target; written gets its bytes.
inline void write_uneven_output(FileSystem& files, const std::string& target, std::string& written) {
  constexpr std::size_t flush_size = BackgroundFlush::least_bytes;
  OutputFile out(files, target);
  ASSERT_TRUE(out.ok());
  for (const std::size_t size : {std::size_t{4}, std::size_t{4097}, flush_size, std::size_t{8200}, flush_size + 3,
                                 std::size_t{1}, std::size_t{65536}, flush_size}) {
    const std::string piece(size, static_cast<char>('a' + written.size() % 26));
    ASSERT_TRUE(write_behind(out.file(), {reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}));
    written += piece;
  }
  ASSERT_TRUE(out.file().flush());
  ASSERT_TRUE(out.commit());
}

}  // namespace quillet::platform
