#include "zip/staging_folder.h"

#include <utility>

namespace quillet::zip {

StagingFolder::StagingFolder(platform::FileSystem& fs, const std::string& destination, const std::string& near,
                             const std::function<bool(const std::string& name)>& taken)
    : fs_(fs) {
  const std::string beside = fs_.join(destination, near);
  for (unsigned attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
    std::string path = platform::temporary_path_beside(fs_, beside);
    std::string_view name = path;
    name.remove_prefix(fs_.folder_of(path).size());
    while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
    // create_folder also succeeds on a folder that is there already: only a free name will do.
    if (!fs_.exists(path) && !taken(std::string(name)) && fs_.create_folder(path)) path_ = std::move(path);
  }
}

StagingFolder::~StagingFolder() {
  files_.clear();
  if (!path_.empty()) (void)fs_.remove_folder(path_);
}

const platform::ScratchFile* StagingFolder::add(const std::string& name) {
  if (path_.empty()) return nullptr;
  auto file = std::make_unique<platform::ScratchFile>(fs_, fs_.join(path_, name));
  if (!file->ok()) return nullptr;
  files_.push_back(std::move(file));
  return files_.back().get();
}

bool StagingFolder::place(std::span<const std::string> folders, std::span<const std::string> targets) {
  if (targets.size() != files_.size()) return false;
  std::vector<std::string> made;
  bool placed = true;
  for (const std::string& folder : folders) {
    if (fs_.is_directory(folder)) continue;
    if (!fs_.create_folder(folder)) {
      placed = false;
      break;
    }
    made.push_back(folder);
  }
  if (placed) {
    std::vector<std::pair<platform::ScratchFile*, std::string>> moves;
    for (std::size_t i = 0; i < files_.size(); ++i) moves.emplace_back(files_[i].get(), targets[i]);
    placed = !platform::move_together(moves).has_value();
  }
  if (!placed) {
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) (void)fs_.remove_folder(*folder);
  }
  return placed;
}

}  // namespace quillet::zip
