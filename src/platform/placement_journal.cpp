#include "platform/placement_journal.h"

#include <string_view>
#include <utility>
#include <vector>

namespace quillet::platform {
namespace {

// Each target, its aside, waiting and spare names, each ended by a zero byte, which no path holds;
// then an end mark, so that a record cut short is known, and the done mark (one byte, so that it
// is there whole or not at all) once every new file is in place.
constexpr std::string_view end_mark = "end";
constexpr std::string_view done_mark = "\x01";

std::string encoded(std::span<const PlacedFile> files) {
  std::string bytes;
  for (const auto& file : files) {
    bytes.append(file.target).push_back('\0');
    bytes.append(file.aside).push_back('\0');
    bytes.append(file.waiting).push_back('\0');
    bytes.append(file.spare).push_back('\0');
  }
  return bytes.append(end_mark);
}

std::optional<std::vector<PlacedFile>> decoded(std::string_view bytes) {
  if (!bytes.ends_with(end_mark)) return std::nullopt;
  bytes.remove_suffix(end_mark.size());
  std::vector<PlacedFile> files;
  const auto take = [&bytes]() -> std::optional<std::string> {
    const auto end = bytes.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    std::string field(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
    return field;
  };
  while (!bytes.empty()) {
    auto target = take();
    auto aside = take();
    auto waiting = take();
    auto spare = take();
    if (!target || !aside || !waiting || !spare || target->empty()) return std::nullopt;
    files.push_back({std::move(*target), std::move(*aside), std::move(*waiting), std::move(*spare)});
  }
  return files;
}

}  // namespace

PlacementJournal::PlacementJournal(FileSystem& fs, std::string path, std::span<const PlacedFile> files)
    : fs_(fs), path_(std::move(path)) {
  const auto file = fs_.open(path_, OpenMode::create_new);
  if (!file) return;
  const std::string bytes = encoded(files);
  written_ = file->write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) && file->flush();
  if (!written_) {
    (void)fs_.remove(path_);
  }
}

PlacementJournal::~PlacementJournal() {
  if (!written_ || fs_.remove(path_)) return;
  // A record that stays must not undo anything later: an empty one does nothing.
  if (const auto file = fs_.open(path_, OpenMode::create)) {
    (void)file->write({reinterpret_cast<const std::uint8_t*>(end_mark.data()), end_mark.size()});
  }
}

bool PlacementJournal::mark_done() {
  const auto file = written_ ? fs_.open(path_, OpenMode::read_write) : nullptr;
  return file && file->seek(0, SeekFrom::end) &&
         file->write({reinterpret_cast<const std::uint8_t*>(done_mark.data()), done_mark.size()}) && file->flush();
}

void undo_placement(FileSystem& fs, const std::string& path) {
  auto bytes = read_whole_file(fs, path);
  const bool done = bytes && bytes->ends_with(done_mark);
  if (done) bytes->resize(bytes->size() - done_mark.size());
  if (!bytes) return;
  const auto files = decoded(*bytes);
  for (const auto& [target, aside, waiting, spare] : files.value_or(std::vector<PlacedFile>{})) {
    if (done) {
      if (!aside.empty()) (void)fs.remove(aside);
      continue;
    }
    if (aside.empty()) {
      (void)fs.remove(target);
      continue;
    }
    if (fs.exists(aside)) {
      (void)fs.replace(aside, target);
    } else if (!fs.exists(target)) {
      // Retiring was cut short: the old file under its second name, else in the bin whole.
      if (!(fs.exists(spare) && fs.replace(spare, target)) && fs.exists(waiting)) (void)fs.replace(waiting, target);
    }
    // A second name left beside the old file at target is only another name of it.
    if (fs.exists(spare) && fs.exists(target)) (void)fs.remove(spare);
    if (fs.exists(waiting)) (void)fs.remove(waiting);
  }
  (void)fs.remove(path);
}

}  // namespace quillet::platform
