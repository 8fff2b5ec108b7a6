// extract_all on arbitrary archives in a temporary folder of the Linux file system: nothing is
// ever written outside the destination, an unsafe name writes nothing at all, and no temporary
// file is left. Any file written into an archive under a safe name comes back the same.
#include "check.h"
#include "platform/linux/linux_file_system.h"
#include "zip/entry_names.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace platform = quillet::platform;
namespace zip = quillet::zip;
using quillet::fuzz::require;

namespace {

// root/box holds the archive and the destination "out"; an entry climbing out of "out" would land
// in box or root.
class Folder {
public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-zip-fuzz-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    root_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  void reset() const {
    std::filesystem::remove_all(box());
    std::filesystem::create_directories(out());
  }
  [[nodiscard]] std::filesystem::path box() const { return root_ / "box"; }
  [[nodiscard]] std::filesystem::path out() const { return root_ / "box" / "out"; }
  [[nodiscard]] std::string archive() const { return (root_ / "box" / "a.zip").string(); }
  [[nodiscard]] static std::set<std::string> names(const std::filesystem::path& folder) {
    std::set<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) result.insert(entry.path().filename().string());
    return result;
  }
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

private:
  std::filesystem::path root_;
};

// The Linux file system, remembering the files made fresh (the temporary files of outputs).
class RecordingFileSystem final : public platform::FileSystem {
public:
  std::unique_ptr<platform::File> open(const std::string& path, platform::OpenMode mode) override {
    if (mode == platform::OpenMode::create_new) made_fresh.insert(path);
    return inner_.open(path, mode);
  }
  bool exists(const std::string& path) const override { return inner_.exists(path); }
  bool is_directory(const std::string& path) const override { return inner_.is_directory(path); }
  std::optional<std::int64_t> file_size(const std::string& path) const override { return inner_.file_size(path); }
  bool remove(const std::string& path) override { return inner_.remove(path); }
  bool replace(const std::string& from, const std::string& to) override { return inner_.replace(from, to); }
  std::string final_path(const std::string& path) const override { return inner_.final_path(path); }
  bool same_file(const std::string& a, const std::string& b) const override { return inner_.same_file(a, b); }
  bool set_hidden(const std::string& path, bool hidden) override { return inner_.set_hidden(path, hidden); }
  bool create_folder(const std::string& path) override { return inner_.create_folder(path); }
  std::string folder_of(const std::string& path) const override { return inner_.folder_of(path); }
  std::string join(const std::string& folder, const std::string& name) const override {
    return inner_.join(folder, name);
  }
  std::set<std::string> made_fresh;

private:
  platform::LinuxFileSystem inner_;
};

struct World {
  Folder folder;
  RecordingFileSystem files;
};

World& world() {
  static World w;
  return w;
}

void check_nothing_outside(World& w) {
  require(Folder::names(w.folder.root()) == std::set<std::string>{"box"}, "nothing lands beside the box");
  const auto in_box = Folder::names(w.folder.box());
  require(in_box == std::set<std::string>{"a.zip", "out"} || in_box == std::set<std::string>{"out"},
          "nothing lands beside the destination");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(w.folder.out())) {
    require(entry.is_directory() || entry.is_regular_file(), "only files and folders are made");
  }
  for (const auto& made : w.files.made_fresh) require(!w.files.exists(made), "no temporary file is left");
  w.files.made_fresh.clear();
}

void check_extract(World& w, const std::string& archive) {
  require(platform::write_whole_file(w.files, w.folder.archive(), archive), "the archive is written");
  w.files.made_fresh.clear();
  const auto result = zip::extract_all(w.files, w.folder.archive(), w.folder.out().string());
  check_nothing_outside(w);
  if (result == zip::ExtractResult::unsafe_name || result == zip::ExtractResult::unsupported) {
    require(std::filesystem::is_empty(w.folder.out()), "a refused archive writes nothing");
  }
}

void check_round_trip(World& w, const std::string& name, const std::string& data) {
  const std::string source = (w.folder.box() / "source").string();
  require(platform::write_whole_file(w.files, source, data), "the source is written");
  w.files.made_fresh.clear();
  const auto written = zip::write_single_file_archive(w.files, source, w.folder.archive(), name, {2017, 3, 5, 1, 2, 3});
  std::filesystem::remove(source);
  const auto path = zip::entry_path(name);
  if (written != zip::WriteResult::ok) {
    require(name.empty() || name.size() > 0xFFFF, "every file with a name is written");
    return;
  }
  const auto result = zip::extract_all(w.files, w.folder.archive(), w.folder.out().string());
  check_nothing_outside(w);
  require((result == zip::ExtractResult::unsafe_name) == !path, "exactly the unsafe names are refused");
  if (result != zip::ExtractResult::ok || path->folder || path->parts.empty()) return;
  std::string back = w.folder.out().string();
  for (const auto& part : path->parts) back += "/" + part;
  const auto bytes = platform::read_whole_file(w.files, back);
  require(bytes && *bytes == data, "unzip(zip(f)) == f");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  w.folder.reset();
  FuzzedDataProvider input(data, size);
  if (input.ConsumeIntegralInRange(0, 1) == 0) {
    check_extract(w, input.ConsumeRemainingBytesAsString());
  } else {
    const std::string name = input.ConsumeRandomLengthString(40);
    check_round_trip(w, name, input.ConsumeRemainingBytesAsString());
  }
  return 0;
}
