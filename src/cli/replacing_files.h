// The file system the commands write through. A file that an output is about to replace is kept
// and the output fails, unless --force was given: then the file is first retired by the system's
// file system (on Windows it goes to the Recycle Bin), and where that cannot be done it is kept and
// the output fails all the same. Every file kept is remembered, so that the command can name it.
#pragma once

#include "platform/forwarding_file_system.h"

#include <mutex>
#include <string>
#include <vector>

namespace quillet::cli {

class ReplacingFiles final : public platform::ForwardingFileSystem {
public:
  ReplacingFiles(platform::FileSystem& system, bool force) : ForwardingFileSystem(system), force_(force) {}

  bool retire(const std::string& path, const std::string& spare) override;
  // The lines that name the files kept since the last call, which are then forgotten.
  [[nodiscard]] std::vector<std::string> take_kept_lines();

private:
  bool force_;
  std::mutex mutex_;
  std::vector<std::string> kept_;
};

}  // namespace quillet::cli
