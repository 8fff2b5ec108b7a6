// The tools commands of quillet: md5, split and link, over the same functions as the tools page.
#pragma once

#include "platform/files.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::cli {

[[nodiscard]] bool is_tool_command(std::string_view name);

// What a tools command reaches besides the file system and the output streams.
struct ToolStreams {
  std::istream* in = nullptr;    // standard input, for the file "-"; none when nullptr
  bool progress = false;         // standard error is a terminal: long work shows its progress
  std::string temporary_folder;  // with its trailing separator: where standard input waits
};

// arguments: the command name and what follows it, GBK. Output in the terminal's encoding:
// results on out, messages on err. Returns the exit status: 0 success, 1 a file or address that
// failed, 2 a usage error.
[[nodiscard]] int run_tool_command(const std::vector<std::string>& arguments, platform::FileSystem& files,
                                   std::ostream& out, std::ostream& err, const ToolStreams& streams = {});

}  // namespace quillet::cli
