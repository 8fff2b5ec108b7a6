// The Linux file system with reads and writes that fail on demand, for the error paths of the
// tools: a read error part-way through a file, a disk that fills up.
#pragma once

#include "platform/linux/linux_file_system.h"

#include <atomic>

namespace quillet::tools {

// Wraps another file system so that reads and writes through the files it opens fail after a set
// number of successes; every other call passes straight through.
class FailingFiles final : public platform::FileSystem {
public:
  // Only a reference is kept: real must outlive this object, and each opened file refers back to
  // it.
  explicit FailingFiles(platform::FileSystem& real) : real_(real) {}

  // Reads (and writes) that succeed, over all files opened, before every later one fails; -1: never fail.
  std::atomic<int> reads_before_failure{-1};
  // Both budgets are shared by every file this object opened, so they count across files.
  std::atomic<int> writes_before_failure{-1};

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    auto file = real_.open(path, mode);
    // When the inner open fails the null result comes back unwrapped.
    if (!file) return nullptr;
    return std::make_unique<Failing>(std::move(file), *this);
  }
  bool exists(const std::string& path) const override { return real_.exists(path); }
  bool is_directory(const std::string& path) const override { return real_.is_directory(path); }
  std::optional<std::int64_t> file_size(const std::string& path) const override { return real_.file_size(path); }
  bool remove(const std::string& path) override { return real_.remove(path); }
  bool replace(const std::string& from, const std::string& to) override { return real_.replace(from, to); }
  std::string final_path(const std::string& path) const override { return real_.final_path(path); }
  bool same_file(const std::string& a, const std::string& b) const override { return real_.same_file(a, b); }
  bool set_hidden(const std::string& path, bool hidden) override { return real_.set_hidden(path, hidden); }
  std::string folder_of(const std::string& path) const override { return real_.folder_of(path); }
  std::string join(const std::string& folder, const std::string& name) const override {
    return real_.join(folder, name);
  }

private:
  // Says whether one more call may succeed: a negative budget never runs out, zero fails every
  // call from then on, and a positive one drops by one. With a budget of 2, calls give true, true,
  // then false for good.
  static bool spend(std::atomic<int>& budget) {
    if (budget.load() < 0) return true;
    if (budget.load() == 0) return false;
    --budget;
    return true;
  }

  class Failing final : public platform::File {
  public:
    Failing(std::unique_ptr<platform::File> file, FailingFiles& owner) : file_(std::move(file)), owner_(owner) {}
    std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
      // A refused read returns nullopt without reaching the inner file, so its position does not
      // move.
      if (!spend(owner_.reads_before_failure)) return std::nullopt;
      return file_->read(buffer);
    }
    bool write(std::span<const std::uint8_t> data) override {
      // The budget is spent first; once it is gone, && keeps the data from being written at all.
      return spend(owner_.writes_before_failure) && file_->write(data);
    }
    std::optional<std::int64_t> seek(std::int64_t offset, platform::SeekFrom from) override {
      return file_->seek(offset, from);
    }
    std::optional<std::int64_t> size() const override { return file_->size(); }
    bool flush() override { return file_->flush(); }

  private:
    std::unique_ptr<platform::File> file_;
    FailingFiles& owner_;
  };

  platform::FileSystem& real_;
};

}  // namespace quillet::tools
