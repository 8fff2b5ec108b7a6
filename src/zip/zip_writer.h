// Writes a zip archive that holds one file, deflated (see parallel_deflate.h), under a name of its own: an ordinary archive
// that other zip tools read, with zip64 records when a size needs them.
#pragma once

#include "platform/clock.h"
#include "platform/files.h"
#include "zip/parallel_deflate.h"

#include <string>
#include <string_view>

namespace quillet::zip {

enum class WriteResult {
  ok,
  source_unreadable,  // the file to compress could not be opened or read
  source_changed,     // its size changed while it was read, so what was read is not the file
  archive_failed,     // the archive could not be written (or could not replace its target)
};

// when_needed: zip64 records only for sizes and positions that 32 bits cannot hold (what every
// tool reads); always: zip64 records for every size and position, as "zip -fz" writes them.
enum class Zip64 { when_needed, always };

// Compresses source into a new archive at archive_path, holding it as entry_name (GBK) with the
// time modified, deflated in blocks of the layout on every core. The archive replaces a file at
// archive_path only when it is complete.
[[nodiscard]] WriteResult write_single_file_archive(platform::FileSystem& files, const std::string& source,
                                                    const std::string& archive_path, std::string_view entry_name,
                                                    const platform::LocalTime& modified,
                                                    Zip64 zip64 = Zip64::when_needed,
                                                    const DeflateLayout& layout = {});

}  // namespace quillet::zip
