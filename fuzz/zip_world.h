// Shared by the zip fuzz targets: a temporary folder root/box holding the archive "a.zip" and the
// destination "out", where an entry climbing out of "out" would land in box or root, and
// extraction into it with the checks that hold for any archive.
#pragma once

#include "check.h"
#include "platform/forwarding_file_system.h"
#include "platform/linux/linux_file_system.h"
#include "temp_folder.h"
#include "zip/zip_reader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillet::fuzz {

// The Linux file system, remembering the files made fresh (the temporary and scratch files of
// outputs).
class RecordingFileSystem final : public platform::ForwardingFileSystem {
public:
  RecordingFileSystem() : ForwardingFileSystem(linux_files_) {}
  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    if (mode == platform::OpenMode::create_new) made_fresh.insert(path);
    return inner_.open(path, mode);
  }
  std::unique_ptr<platform::TemporaryFile> create_temporary(const std::string& path) override {
    made_fresh.insert(path);
    return inner_.create_temporary(path);
  }
  std::set<std::string> made_fresh;

private:
  // Bound by the base before it is made; the base only keeps the reference.
  platform::LinuxFileSystem linux_files_;
};

class ZipWorld {
public:
  // The world of this process, emptied: only box/out is left.
  static ZipWorld& fresh() {
    static ZipWorld world;
    std::filesystem::remove_all(world.box());
    std::filesystem::create_directories(world.out());
    world.files.made_fresh.clear();
    return world;
  }

  [[nodiscard]] std::filesystem::path box() const { return folder_.root() / "box"; }
  [[nodiscard]] std::filesystem::path out() const { return folder_.root() / "box" / "out"; }
  [[nodiscard]] std::string archive() const { return (folder_.root() / "box" / "a.zip").string(); }

  void check_nothing_outside() {
    require(TempFolder::names(folder_.root()) == std::set<std::string>{"box"}, "nothing lands beside the box");
    const auto in_box = TempFolder::names(box());
    require(in_box == std::set<std::string>{"a.zip", "out"} || in_box == std::set<std::string>{"out"},
            "nothing lands beside the destination");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out())) {
      require(entry.is_directory() || entry.is_regular_file(), "only files and folders are made");
    }
    for (const auto& made : files.made_fresh) require(!files.exists(made), "no temporary file is left");
    files.made_fresh.clear();
  }

  // Writes the archive and extracts it, checking what every extraction must keep to.
  zip::ExtractResult check_extract(const std::string& bytes) {
    require(platform::write_whole_file(files, archive(), bytes), "the archive is written");
    files.made_fresh.clear();
    const auto result = zip::extract_all(files, archive(), out().string());
    check_nothing_outside();
    if (result == zip::ExtractResult::unsafe_name || result == zip::ExtractResult::unsupported) {
      require(std::filesystem::is_empty(out()), "a refused archive writes nothing");
    }
    return result;
  }

  RecordingFileSystem files;

private:
  ZipWorld() : folder_("quillet-zip-fuzz") {}
  TempFolder folder_;
};

}  // namespace quillet::fuzz
