// Extracts every entry of a zip archive into a folder: stored and deflated entries, data
// descriptors and zip64 records, as ordinary zip tools write them.
//
// Nothing is ever written outside the folder: the names of all entries are checked before the
// first file is written, and an archive with one unsafe name writes nothing. Every file is unpacked
// and checked against its size and CRC into a scratch file in the folder before any of them takes
// its place (and before any folder is made), so a damaged entry or a full disk leaves nothing of
// the archive behind.
#pragma once

#include "platform/files.h"

#include <string>

namespace quillet::zip {

enum class ExtractResult {
  ok,
  unreadable,   // the archive could not be opened or read
  damaged,      // not an archive, or records, data, sizes or a CRC do not agree
  unsafe_name,  // an entry's name would leave the folder (absolute, a drive letter, "..")
  unsupported,  // encrypted entries, a compression method other than stored or deflated, split archives
  write_failed, // a folder or file in the destination could not be made or replaced
  target_kept,  // a file in the destination could not be retired before its entry replaced it
                // (platform::OutputFile), so it was kept
};

[[nodiscard]] ExtractResult extract_all(platform::FileSystem& files, const std::string& archive,
                                        const std::string& folder);

}  // namespace quillet::zip
