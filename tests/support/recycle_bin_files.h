// A Recycle Bin for tests over a real file system: a file retired before it is replaced moves into
// the bin's folder under its own name (the latest of a name stays there), or, while the bin is
// refusing, stays where it is.
#pragma once

#include "platform/forwarding_file_system.h"

#include <atomic>
#include <string>

namespace quillet::test_support {

class RecycleBinFiles final : public platform::ForwardingFileSystem {
public:
  // folder: where binned files go; made when the first one comes.
  RecycleBinFiles(platform::FileSystem& inner, std::string folder)
      : ForwardingFileSystem(inner), folder_(std::move(folder)) {}

  void refuse(bool refusing) { refusing_ = refusing; }
  // Where a file of that name is once it has been binned.
  [[nodiscard]] std::string binned(const std::string& name) const { return inner_.join(folder_, name); }

  bool retire(const std::string& path, const std::string&) override {
    if (refusing_ || !inner_.create_folder(folder_)) return false;
    std::string name = path.substr(inner_.folder_of(path).size());
    while (name.starts_with('/') || name.starts_with('\\')) name.erase(0, 1);
    return inner_.replace(path, binned(name));
  }

private:
  std::string folder_;
  std::atomic<bool> refusing_ = false;
};

}  // namespace quillet::test_support
