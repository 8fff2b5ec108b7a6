#include "pages/files/batch_progress.h"

#include <algorithm>

namespace quillet::pages {
namespace {

class CountingFile final : public platform::File {
public:
  CountingFile(std::unique_ptr<platform::File> inner, std::function<void(std::int64_t)> on_read)
      : inner_(std::move(inner)), on_read_(std::move(on_read)) {}

  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    const auto got = inner_->read(buffer);
    if (got && *got > 0 && on_read_) on_read_(static_cast<std::int64_t>(*got));
    return got;
  }
  bool write(std::span<const std::uint8_t> data) override { return inner_->write(data); }
  std::optional<std::int64_t> seek(std::int64_t offset, platform::SeekFrom from) override {
    return inner_->seek(offset, from);
  }
  std::optional<std::int64_t> size() const override { return inner_->size(); }
  bool flush() override { return inner_->flush(); }

private:
  std::unique_ptr<platform::File> inner_;
  std::function<void(std::int64_t)> on_read_;
};

}  // namespace

std::unique_ptr<platform::File> ReadCountingFileSystem::open(const std::string& path, platform::OpenMode mode) {
  auto file = inner_.open(path, mode);
  if (!file) return nullptr;
  return std::make_unique<CountingFile>(std::move(file), on_read_);
}

BatchProgress::BatchProgress(std::int64_t total, std::function<void(int)> show)
    : total_(std::max<std::int64_t>(total, 0)), show_(std::move(show)) {
  update();
}

void BatchProgress::start_row(std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  rows_done_ += row_bytes_;
  row_bytes_ = std::max<std::int64_t>(bytes, 0);
  step_index_ = 0;
  step_count_ = 1;
  step_input_ = 0;
  step_read_ = 0;
  update();
}

void BatchProgress::start_step(int index, int count, std::int64_t input_bytes) {
  std::lock_guard lock(mutex_);
  step_count_ = std::max(count, 1);
  step_index_ = std::clamp(index, 0, step_count_ - 1);
  step_input_ = std::max<std::int64_t>(input_bytes, 0);
  step_read_ = 0;
  update();
}

void BatchProgress::read(std::int64_t bytes) {
  std::lock_guard lock(mutex_);
  step_read_ += bytes;
  update();
}

void BatchProgress::update() {
  if (!show_) return;
  const double step_done = step_input_ > 0 ? std::min(1.0, static_cast<double>(step_read_) / static_cast<double>(step_input_)) : 0.0;
  const double row_done = (step_index_ + step_done) / step_count_;
  const double done = total_ > 0 ? (static_cast<double>(rows_done_) + row_done * static_cast<double>(row_bytes_)) /
                                       static_cast<double>(total_)
                                 : 0.0;
  show_(std::clamp(static_cast<int>(done * 100), 0, 100));
}

}  // namespace quillet::pages
