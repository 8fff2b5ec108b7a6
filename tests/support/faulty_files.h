// A file system over a real one that fails one operation on demand: the Nth open, read, write,
// seek, flush, rename or removal (of a file or a folder), counted over every file from the moment
// the fault is armed, or a disk that fills up at the Nth write. Safe to use from the worker
// threads of a job.
#pragma once

#include "platform/forwarding_file_system.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::test_support {

enum class FileOperation { open, read, write, seek, flush, rename, remove };

inline constexpr std::array<FileOperation, 7> all_file_operations{
    FileOperation::open,  FileOperation::read,   FileOperation::write, FileOperation::seek,
    FileOperation::flush, FileOperation::rename, FileOperation::remove};

inline std::string_view operation_name(FileOperation operation) {
  constexpr std::array<std::string_view, 7> names{"open", "read", "write", "seek", "flush", "rename", "remove"};
  return names[static_cast<std::size_t>(operation)];
}

class FaultyFiles final : public platform::ForwardingFileSystem {
public:
  explicit FaultyFiles(platform::FileSystem& real) : ForwardingFileSystem(real) {}

  // The nth operation of that kind from now on fails (n counts from 1); with from_then_on, every
  // later one of that kind fails too. Counting starts again.
  void fail(FileOperation operation, int n, bool from_then_on = false) {
    const std::lock_guard lock(mutex_);
    arm({operation, n, from_then_on, false});
  }
  // The disk fills up at the nth write from now on: that write stores only part of its data, and it
  // and every later write and flush fail.
  void fill_disk_at(int n) {
    const std::lock_guard lock(mutex_);
    arm({FileOperation::write, n, true, true});
  }
  // No more faults; counting starts again.
  void heal() {
    const std::lock_guard lock(mutex_);
    arm({});
  }

  // Whether the armed fault has failed an operation.
  [[nodiscard]] bool fired() const {
    const std::lock_guard lock(mutex_);
    return fired_;
  }
  // The path of the file whose removal was refused, if that was the fault.
  [[nodiscard]] std::string refused_removal() const {
    const std::lock_guard lock(mutex_);
    return refused_removal_;
  }

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    if (fails(FileOperation::open)) return nullptr;
    auto file = inner_.open(path, mode);
    if (!file) return nullptr;
    return std::make_unique<Faulty>(std::move(file), *this);
  }
  // Making a temporary file counts as an open, keeping it as a rename.
  std::unique_ptr<platform::TemporaryFile> create_temporary(const std::string& path) override {
    if (fails(FileOperation::open)) return nullptr;
    auto file = inner_.create_temporary(path);
    if (!file) return nullptr;
    return std::make_unique<FaultyTemporary>(std::move(file), *this);
  }
  bool remove(const std::string& path) override {
    if (fails(FileOperation::remove)) {
      const std::lock_guard lock(mutex_);
      refused_removal_ = path;
      return false;
    }
    return inner_.remove(path);
  }
  bool replace(const std::string& from, const std::string& to) override {
    return !fails(FileOperation::rename) && inner_.replace(from, to);
  }
  bool remove_folder(const std::string& path) override {
    if (fails(FileOperation::remove)) {
      const std::lock_guard lock(mutex_);
      refused_removal_ = path;
      return false;
    }
    return inner_.remove_folder(path);
  }

private:
  struct Fault {
    FileOperation operation = FileOperation::open;
    int n = 0;  // 0: none
    bool from_then_on = false;
    bool disk_full = false;
  };

  void arm(const Fault& fault) {
    fault_ = fault;
    counts_ = {};
    fired_ = false;
    refused_removal_.clear();
  }

  // Counts one operation of that kind; true when it is to fail.
  bool fails(FileOperation operation) {
    const std::lock_guard lock(mutex_);
    const int count = ++counts_[static_cast<std::size_t>(operation)];
    if (fault_.n == 0) return false;
    if (fault_.disk_full && operation == FileOperation::flush) return fired_;
    if (operation != fault_.operation) return false;
    const bool fail = count == fault_.n || (fault_.from_then_on && count > fault_.n);
    fired_ = fired_ || fail;
    return fail;
  }
  // The first write of a full disk stores half its data.
  [[nodiscard]] bool disk_full_first_write() const {
    const std::lock_guard lock(mutex_);
    return fault_.disk_full && counts_[static_cast<std::size_t>(FileOperation::write)] == fault_.n;
  }

  // A file (Base File or TemporaryFile) whose operations fail as the owner says.
  template <typename Base>
  class FaultyOf : public Base {
  public:
    FaultyOf(std::unique_ptr<Base> file, FaultyFiles& owner) : file_(std::move(file)), owner_(owner) {}
    std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
      if (owner_.fails(FileOperation::read)) return std::nullopt;
      return file_->read(buffer);
    }
    bool write(std::span<const std::uint8_t> data) override {
      if (!owner_.fails(FileOperation::write)) return file_->write(data);
      if (owner_.disk_full_first_write()) (void)file_->write(data.first(data.size() / 2));
      return false;
    }
    std::optional<std::int64_t> seek(std::int64_t offset, platform::SeekFrom from) override {
      if (owner_.fails(FileOperation::seek)) return std::nullopt;
      return file_->seek(offset, from);
    }
    std::optional<std::int64_t> size() const override { return file_->size(); }
    bool flush() override { return !owner_.fails(FileOperation::flush) && file_->flush(); }

  protected:
    std::unique_ptr<Base> file_;
    FaultyFiles& owner_;
  };
  using Faulty = FaultyOf<platform::File>;
  class FaultyTemporary final : public FaultyOf<platform::TemporaryFile> {
  public:
    using FaultyOf::FaultyOf;
    bool keep(const std::string& path) override { return !owner_.fails(FileOperation::rename) && file_->keep(path); }
  };

  mutable std::mutex mutex_;
  Fault fault_;
  std::array<int, all_file_operations.size()> counts_{};
  bool fired_ = false;
  std::string refused_removal_;
};

}  // namespace quillet::test_support
