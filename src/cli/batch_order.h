// Which files of a batch may be worked on beside each other. Two that touch a file of the same name
// (in any folder, in any letter case: cautious, as "a" and "./a" are one file) wait for each other,
// and a file that must go alone waits for those before it and holds back those after it: a large
// file, whose chunks already keep every core busy and whose buffers are not to be doubled, or one
// whose outputs are not known before it is done (a .nez archive unpacks whatever it holds).
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace quillet::cli {

// Files at least this large are worked on alone.
inline constexpr std::int64_t alone_from_size = std::int64_t{1} << 20;

// How many files of a batch are worked on at once. A small file spends its time waiting for its
// output to reach the disk more than on the processor, so more are in flight than there are
// cores; each holds buffers of at most a few times alone_from_size.
[[nodiscard]] int batch_width();

struct BatchPlace {
  std::vector<std::string> names;  // the names it reads or writes, lower case, without their folders
  bool alone = false;
};

// The place of a file that reads and writes paths; alone when told, or when the first path (what
// it reads) is large, or its size cannot be read.
[[nodiscard]] BatchPlace batch_place(const platform::FileSystem& files, std::initializer_list<std::string> paths,
                                     bool alone);

// Whether later must wait until earlier is done.
[[nodiscard]] bool waits_for(const BatchPlace& later, const BatchPlace& earlier);

}  // namespace quillet::cli
