#include "platform/output_file.h"

#include <atomic>
#include <random>
#include <string_view>

namespace quillet::platform {
namespace {

std::string temporary_name(std::string_view target_name, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  std::string name = "~";
  name.append(target_name.substr(0, 40)).append(".").append(std::to_string(salt));
  name.append(".").append(std::to_string(counter++)).append(".").append(std::to_string(attempt));
  return name.append(".part");
}

}  // namespace

OutputFile::OutputFile(FileSystem& fs, std::string target) : fs_(fs), target_(std::move(target)) {
  const std::string folder = fs_.folder_of(target_);
  std::string_view name = target_;
  name.remove_prefix(folder.size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  for (unsigned attempt = 0; attempt < 16 && !file_; ++attempt) {
    temporary_ = folder.empty() ? temporary_name(name, attempt) : fs_.join(folder, temporary_name(name, attempt));
    file_ = fs_.open(temporary_, OpenMode::create_new);
  }
  if (!file_) temporary_.clear();
}

OutputFile::~OutputFile() {
  if (!committed_ && file_) {
    file_.reset();
    (void)fs_.remove(temporary_);
  }
}

bool OutputFile::commit() {
  if (!file_ || committed_) return false;
  const bool flushed = file_->flush();
  file_.reset();
  if (flushed && fs_.replace(temporary_, target_)) {
    committed_ = true;
    return true;
  }
  (void)fs_.remove(temporary_);
  return false;
}

}  // namespace quillet::platform
