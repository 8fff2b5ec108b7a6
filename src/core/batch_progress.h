// How far the batch file job has come, measured in the bytes its steps have read against the
// bytes of the whole batch.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace quillet::core {

class BatchProgress {
public:
  // total: the bytes of every file of the batch. show gets each new whole percentage.
  BatchProgress(std::int64_t total, std::function<void(int percent)> show);

  // A row of that many bytes begins; the rows before it are done.
  void start_row(std::int64_t bytes);
  // A step of the row begins (index of count steps), reading input of that many bytes.
  void start_step(int index, int count, std::int64_t input_bytes);
  // The running step has read that many more bytes. May be called from any thread.
  void read(std::int64_t bytes);

private:
  void update();

  std::mutex mutex_;
  std::int64_t total_;
  std::function<void(int)> show_;
  std::int64_t rows_done_ = 0;
  std::int64_t row_bytes_ = 0;
  int step_index_ = 0;
  int step_count_ = 1;
  std::int64_t step_input_ = 0;
  std::int64_t step_read_ = 0;
  int shown_ = -1;
};

// A file system whose files report every read to a function (the progress of a step).
class ReadCountingFileSystem final : public platform::FileSystem {
public:
  ReadCountingFileSystem(platform::FileSystem& inner, std::function<void(std::int64_t)> on_read)
      : inner_(inner), on_read_(std::move(on_read)) {}

  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override;
  std::unique_ptr<platform::TemporaryFile> create_temporary(const std::string& path) override {
    return inner_.create_temporary(path);
  }
  bool exists(const std::string& path) const override { return inner_.exists(path); }
  bool is_directory(const std::string& path) const override { return inner_.is_directory(path); }
  std::optional<std::int64_t> file_size(const std::string& path) const override { return inner_.file_size(path); }
  bool remove(const std::string& path) override { return inner_.remove(path); }
  bool replace(const std::string& from, const std::string& to) override { return inner_.replace(from, to); }
  bool retire(const std::string& path, const std::string& spare) override { return inner_.retire(path, spare); }
  std::vector<std::string> entry_names(const std::string& folder) const override { return inner_.entry_names(folder); }
  bool remove_if_unused(const std::string& path) override { return inner_.remove_if_unused(path); }
  std::string final_path(const std::string& path) const override { return inner_.final_path(path); }
  bool same_file(const std::string& a, const std::string& b) const override { return inner_.same_file(a, b); }
  bool set_hidden(const std::string& path, bool hidden) override { return inner_.set_hidden(path, hidden); }
  bool is_read_only(const std::string& path) const override { return inner_.is_read_only(path); }
  bool create_folder(const std::string& path) override { return inner_.create_folder(path); }
  bool remove_folder(const std::string& path) override { return inner_.remove_folder(path); }
  std::optional<std::uint64_t> free_space(const std::string& path) const override { return inner_.free_space(path); }
  std::string folder_of(const std::string& path) const override { return inner_.folder_of(path); }
  std::string join(const std::string& folder, const std::string& name) const override {
    return inner_.join(folder, name);
  }

private:
  platform::FileSystem& inner_;
  std::function<void(std::int64_t)> on_read_;
};

}  // namespace quillet::core
