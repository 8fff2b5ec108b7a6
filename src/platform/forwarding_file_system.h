// A file system that passes every call on to another; a subclass overrides what it changes.
#pragma once

#include "platform/files.h"

namespace quillet::platform {

// Each override passes its arguments unchanged to inner_ and returns its result. A subclass that
// overrides only some calls therefore keeps the inner file system's behaviour for all the others.
class ForwardingFileSystem : public FileSystem {
public:
  // Holds only a reference, so inner must outlive this object and no ownership passes.
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  // Files and temporaries come straight from inner_, so their own calls are not routed through
  // this object. A temporary made by LinuxFileSystem runs keep through that object's
  // take_permissions and replace, and never through an override here.
  std::unique_ptr<File> open(const std::string& path, OpenMode mode) override { return inner_.open(path, mode); }
  std::unique_ptr<TemporaryFile> create_temporary(const std::string& path) override {
    return inner_.create_temporary(path);
  }
  bool exists(const std::string& path) const override { return inner_.exists(path); }
  bool is_link(const std::string& path) const override { return inner_.is_link(path); }
  bool is_directory(const std::string& path) const override { return inner_.is_directory(path); }
  std::optional<std::int64_t> file_size(const std::string& path) const override { return inner_.file_size(path); }
  bool remove(const std::string& path) override { return inner_.remove(path); }
  bool replace(const std::string& from, const std::string& to) override { return inner_.replace(from, to); }
  bool take_permissions(const std::string& path, const std::string& target) override {
    return inner_.take_permissions(path, target);
  }
  // On LinuxFileSystem, the answer depends only on that object's replacing_ setting.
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
  // The path helpers forward as well, so separators and folder rules are those of the inner
  // system.
  std::string folder_of(const std::string& path) const override { return inner_.folder_of(path); }
  std::string join(const std::string& folder, const std::string& name) const override {
    return inner_.join(folder, name);
  }

protected:
  // Protected, so a subclass can reach the inner file system directly, for example to do the real
  // work after its own checks.
  FileSystem& inner_;
};

}  // namespace quillet::platform
