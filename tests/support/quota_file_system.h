// A file system with little free space: files written through it may hold at most `quota` bytes
// between them; a write that would need more fails, as on a full disk, and the free space it
// reports is what is left of the quota. Removing or truncating a file written through it gives
// its bytes back. Files that were there before cost nothing.
#pragma once

#include "platform/forwarding_file_system.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::test_support {

class QuotaFileSystem final : public platform::ForwardingFileSystem {
public:
  QuotaFileSystem(platform::FileSystem& inner, std::int64_t quota) : ForwardingFileSystem(inner), quota_(quota) {}

  // Bytes held now by files written through this file system.
  [[nodiscard]] std::int64_t used() const {
    std::lock_guard lock(mutex_);
    return used_;
  }
  // Bytes written through this file system so far, whether or not they are still held.
  [[nodiscard]] std::int64_t written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    auto file = inner_.open(path, mode);
    if (!file) return nullptr;
    if (mode == platform::OpenMode::create || mode == platform::OpenMode::create_new) forget(path);
    return std::make_unique<QuotaFile<platform::File>>(*this, path, std::move(file));
  }
  std::unique_ptr<platform::TemporaryFile> create_temporary(const std::string& path) override {
    auto file = inner_.create_temporary(path);
    if (!file) return nullptr;
    forget(path);
    return std::make_unique<QuotaTemporary>(*this, path, std::move(file));
  }
  bool remove(const std::string& path) override {
    if (!inner_.remove(path)) return false;
    forget(path);
    return true;
  }
  bool replace(const std::string& from, const std::string& to) override {
    if (!inner_.replace(from, to)) return false;
    std::lock_guard lock(mutex_);
    move(from, to);
    return true;
  }
  bool remove_if_unused(const std::string& path) override {
    if (!inner_.remove_if_unused(path)) return false;
    forget(path);
    return true;
  }
  std::optional<std::uint64_t> free_space(const std::string& path) const override {
    const auto inner = inner_.free_space(path);
    std::lock_guard lock(mutex_);
    const auto left = static_cast<std::uint64_t>(quota_ - used_);
    return inner ? std::min(*inner, left) : left;
  }

private:
  template <typename Base>
  class QuotaFile : public Base {
  public:
    QuotaFile(QuotaFileSystem& fs, std::string path, std::unique_ptr<Base> inner)
        : fs_(fs), path_(std::move(path)), inner_(std::move(inner)) {}
    std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override { return inner_->read(buffer); }
    bool write(std::span<const std::uint8_t> data) override {
      return fs_.take(path_, static_cast<std::int64_t>(data.size())) && inner_->write(data);
    }
    std::optional<std::int64_t> seek(std::int64_t offset, platform::SeekFrom from) override {
      return inner_->seek(offset, from);
    }
    std::optional<std::int64_t> size() const override { return inner_->size(); }
    bool flush() override { return inner_->flush(); }

  protected:
    QuotaFileSystem& fs_;
    std::string path_;
    std::unique_ptr<Base> inner_;
  };
  // A temporary file's bytes count under its name, and under the name it is kept as. One that
  // goes without being kept gives them back.
  class QuotaTemporary final : public QuotaFile<platform::TemporaryFile> {
  public:
    using QuotaFile::QuotaFile;
    ~QuotaTemporary() override {
      if (!kept_) fs_.forget(path_);
    }
    bool keep(const std::string& path) override {
      if (!inner_->keep(path)) return false;
      kept_ = true;
      std::lock_guard lock(fs_.mutex_);
      if (path != path_) fs_.move(path_, path);
      return true;
    }

  private:
    bool kept_ = false;
  };

  bool take(const std::string& path, std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    if (used_ + bytes > quota_) return false;
    used_ += bytes;
    written_ += bytes;
    sizes_[path] += bytes;
    return true;
  }
  void forget(const std::string& path) {
    std::lock_guard lock(mutex_);
    release(path);
  }
  // The bytes of from now count under to, whose own are given back.
  void move(const std::string& from, const std::string& to) {
    release(to);
    if (const auto it = sizes_.find(from); it != sizes_.end()) {
      sizes_[to] = it->second;
      sizes_.erase(from);
    }
  }
  void release(const std::string& path) {
    if (const auto it = sizes_.find(path); it != sizes_.end()) {
      used_ -= it->second;
      sizes_.erase(it);
    }
  }

  const std::int64_t quota_;
  mutable std::mutex mutex_;
  std::int64_t used_ = 0;
  std::int64_t written_ = 0;
  std::map<std::string, std::int64_t> sizes_;
};

}  // namespace quillet::test_support
