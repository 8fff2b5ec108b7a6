/*
 * Wraps each file opened through the forwarding file system in a CountingFile when the counted
 * filter allows its path, so that reads returning bytes are reported to on_read; writes, seeks,
 * sizes and flushes pass straight to the inner file.
 */
#include "platform/read_counting_file_system.h"

namespace quillet::platform {
namespace {

class CountingFile final : public File {
public:
  CountingFile(std::unique_ptr<File> inner, const ReadCountingFileSystem::OnRead& on_read)
      : inner_(std::move(inner)), on_read_(on_read) {}

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    const auto got = inner_->read(buffer);
    // Failed reads (nullopt) and reads of zero bytes, as at end of file, are not reported.
    if (got && *got > 0 && on_read_) on_read_(static_cast<std::int64_t>(*got));
    return got;
  }
  bool write(std::span<const std::uint8_t> data) override { return inner_->write(data); }
  std::optional<std::int64_t> seek(std::int64_t offset, SeekFrom from) override { return inner_->seek(offset, from); }
  std::optional<std::int64_t> size() const override { return inner_->size(); }
  bool flush() override { return inner_->flush(); }

private:
  std::unique_ptr<File> inner_;
  ReadCountingFileSystem::OnRead on_read_;
};

}  // namespace

std::unique_ptr<File> ReadCountingFileSystem::open(const std::string& path, OpenMode mode) {
  auto file = ForwardingFileSystem::open(path, mode);
  // A failed open comes back unchanged; an empty counted filter counts every path.
  if (!file || (counted_ && !counted_(path))) return file;
  return std::make_unique<CountingFile>(std::move(file), on_read_);
}

}  // namespace quillet::platform
