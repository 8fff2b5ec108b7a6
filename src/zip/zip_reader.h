// Extracts every entry of a zip archive into a folder: stored and deflated entries, data
// descriptors and zip64 records, as ordinary zip tools write them.
//
// An archive lands whole or not at all. Its names are all checked before anything is written: an
// archive with one name that would leave the folder writes nothing, and neither does one with two
// entries that would land on one another (names compared as a file system that ignores case and
// trailing dots and blanks sees them), or one that would land on the archive itself or on another
// file the caller keeps. Every file is unpacked into a folder of the extraction's own in the
// destination, and checked against its size and CRC, before any of them takes its place (and
// before any folder is made); then they all take their places together, and when one cannot, the
// files replaced so far get their old contents back and the folders made for them go again. So a
// damaged entry or a full disk leaves nothing of the archive behind, and replaces nothing.
//
// Nothing is written when the sizes the entries claim add up to more than the free space of the
// destination's volume, and no entry may inflate beyond the size it claims.
#pragma once

#include "platform/files.h"

#include <span>
#include <string>

namespace quillet::zip {

enum class ExtractResult {
  ok,
  unreadable,   // the archive could not be opened or read
  damaged,      // not an archive, or records, data, sizes or a CRC do not agree, or entries land on one
                // another or on the archive or a kept file
  unsafe_name,  // an entry's name would leave the folder (absolute, a drive letter, "..")
  unsupported,  // encrypted entries, a compression method other than stored or deflated, split archives
  write_failed, // a folder or file in the destination could not be made or replaced
  no_space,     // the sizes the entries claim add up to more than the destination's free space
  target_kept,  // a file in the destination could not be retired before its entry replaced it
                // (platform::OutputFile), so it was kept
};

// Extracts archive into folder. No entry may land on the archive or on one of kept (the file the
// archive was decrypted from, say), whatever name or link leads there.
[[nodiscard]] ExtractResult extract_all(platform::FileSystem& files, const std::string& archive,
                                        const std::string& folder, std::span<const std::string> kept = {});

}  // namespace quillet::zip
