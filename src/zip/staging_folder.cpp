/*
 * Implements StagingFolder: add creates each scratch file inside the staging folder, and place
 * creates the missing folders, then moves every file onto its target in one
 * platform::move_together call, removing the folders it created if either step fails.
 */
#include "zip/staging_folder.h"

#include <string_view>
#include <utility>

namespace quillet::zip {

StagingFolder::StagingFolder(platform::FileSystem& fs, const std::string& destination)
    : fs_(fs), folder_(fs, fs.join(destination, "unpacking")) {}

std::string StagingFolder::name() const {
  std::string_view name = folder_.path();
  // Strips the parent's path and then any leading separators, so "/d/unpacking" with parent "/d"
  // becomes "unpacking".
  name.remove_prefix(fs_.folder_of(folder_.path()).size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  return std::string(name);
}

const platform::ScratchFile* StagingFolder::add(const std::string& name) {
  if (!folder_.ok()) return nullptr;
  auto file = std::make_unique<platform::ScratchFile>(fs_, fs_.join(folder_.path(), name));
  if (!file->ok()) return nullptr;
  files_.push_back(std::move(file));
  return files_.back().get();
}

bool StagingFolder::place(std::span<const std::string> folders, std::span<const std::string> targets) {
  // Targets pair with files by index, so the counts must match.
  if (targets.size() != files_.size()) return false;
  std::vector<std::string> made;
  bool placed = true;
  for (const std::string& folder : folders) {
    // Folders that already exist are not recorded, so a rollback never removes them.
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
    const auto failed = platform::move_together(moves);
    placed = !failed;
    // Set only when move_together names a failing index within range whose file kept its target.
    target_kept_ = failed && *failed < files_.size() && files_[*failed]->target_kept();
  }
  if (!placed) {
    // Reverse order removes children before their parents.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) (void)fs_.remove_folder(*folder);
  }
  return placed;
}

}  // namespace quillet::zip
