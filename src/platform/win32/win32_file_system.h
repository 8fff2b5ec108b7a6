// FileSystem over the W file functions; GBK paths are converted through code page 936.
#pragma once

#include "platform/files.h"

namespace quillet::platform::win32 {

// Failure comes back as false, nullptr, nullopt or an empty result; most methods turn down an
// empty path before any system call.
class Win32FileSystem final : public FileSystem {
public:
  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
  // The file is made new, fails when the name exists, and is deleted as its handle closes unless
  // keep gives it its final path first.
  std::unique_ptr<TemporaryFile> create_temporary(const std::string& path) override;
  bool exists(const std::string& path) const override;
  bool is_link(const std::string& path) const override;
  bool is_directory(const std::string& path) const override;
  std::optional<std::int64_t> file_size(const std::string& path) const override;
  bool remove(const std::string& path) override;
  bool replace(const std::string& from, const std::string& to) override;
  bool take_permissions(const std::string& path, const std::string& target) override;
  // Sends path to the Recycle Bin, with spare as a second hard link that tells a binned file from
  // one deleted for good; then the file is put back and false returned.
  bool retire(const std::string& path, const std::string& spare) override;
  std::vector<std::string> entry_names(const std::string& folder) const override;
  bool remove_if_unused(const std::string& path) override;
  // Returns path as given, without following any link.
  std::string final_path(const std::string& path) const override;
  bool same_file(const std::string& a, const std::string& b) const override;
  bool set_hidden(const std::string& path, bool hidden) override;
  bool is_read_only(const std::string& path) const override;
  bool create_folder(const std::string& path) override;
  bool remove_folder(const std::string& path) override;
  std::optional<std::uint64_t> free_space(const std::string& path) const override;
  // Cuts before the later of the last backslash and last slash, each found GBK-aware; empty when
  // the path has neither.
  std::string folder_of(const std::string& path) const override;
  std::string join(const std::string& folder, const std::string& name) const override;
};

}  // namespace quillet::platform::win32
