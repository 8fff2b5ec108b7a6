// A folder of an extraction's own inside the destination, where every entry is unpacked and checked
// before any of them takes its place; then all take their places together, or none does.
#pragma once

#include "platform/files.h"
#include "platform/output_file.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet::zip {

class StagingFolder {
public:
  // Makes the folder in destination under a fresh name of the program's own; ok() tells whether
  // it was made. It goes, with the files still in it, when the object goes.
  StagingFolder(platform::FileSystem& fs, const std::string& destination);

  [[nodiscard]] bool ok() const { return folder_.ok(); }
  // The folder's name in the destination.
  [[nodiscard]] std::string name() const;
  // A new empty file in the folder, named after name; nullptr when none could be made.
  [[nodiscard]] const platform::ScratchFile* add(const std::string& name);
  // Makes the folders that are missing (each listed after its parent), then moves the files over
  // their targets (one for each file, in the order they were added) all together. False when a
  // folder cannot be made or a file cannot take its place; then every target is as it was and
  // every folder made here is removed again.
  [[nodiscard]] bool place(std::span<const std::string> folders, std::span<const std::string> targets);
  // Whether place failed because a file at a target could not be retired first
  // (platform::OutputFile), and so was kept.
  [[nodiscard]] bool target_kept() const { return target_kept_; }

private:
  platform::FileSystem& fs_;
  platform::ScratchFolder folder_;
  std::vector<std::unique_ptr<platform::ScratchFile>> files_;  // removed before the folder
  bool target_kept_ = false;
};

}  // namespace quillet::zip
