// A file system whose files report every read to a function, for the progress of work that reads
// through it.
#pragma once

#include "platform/forwarding_file_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillet::platform {

class ReadCountingFileSystem final : public ForwardingFileSystem {
public:
  using OnRead = std::function<void(std::int64_t bytes)>;
  using Counted = std::function<bool(const std::string& path)>;

  // on_read hears the bytes of every read of a file opened while counted says so of its path
  // (every file when counted is empty).
  ReadCountingFileSystem(FileSystem& inner, OnRead on_read, Counted counted = {})
      : ForwardingFileSystem(inner), on_read_(std::move(on_read)), counted_(std::move(counted)) {}

  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;

private:
  OnRead on_read_;
  Counted counted_;
};

}  // namespace quillet::platform
