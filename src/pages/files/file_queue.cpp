/*
 * Keeps the queue's list rows and the shared path set in step: add inserts each path into the set
 * before appending its row, removals erase from both, and renumber restores the 1-based numbers
 * after a row leaves. Each row's status comes from initial_status when added, and follow_format
 * later relabels only rows holding one of the two encrypt statuses. The free functions turn sizes,
 * drop text and duplicates into the texts the page shows.
 */
#include "pages/files/file_queue.h"

#include "format/file_format.h"
#include "format/output_names.h"
#include "platform/unsupported_names.h"
#include "text/gbk.h"

#include <cmath>
#include <cstdio>

namespace quillet::pages {

double round_to_hundredths(double value) {
  // Adding 1e-12 lets a product that binary arithmetic leaves a hair below a half still round up;
  // e.g. 0.125 gives 12.5, floor 12, fraction 0.5, so 13 and 0.13.
  const double scaled = std::fabs(value) * 100 + 1e-12;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  const double rounded = whole / 100;
  return value < 0 ? -rounded : rounded;
}

std::string size_text(std::optional<std::int64_t> bytes) {
  if (!bytes) return {};
  char buffer[64];
  // e.g. 1,000,000 bytes is about 0.9537 MiB, rounded to 0.95 and printed "0.95MB"; %.13g drops
  // trailing zeros.
  std::snprintf(buffer, sizeof buffer, "%.13g", round_to_hundredths(static_cast<double>(*bytes) / 1048576.0));
  return std::string(buffer) + "MB";
}

// Ties the limit to the 1980 in too_large_to_encrypt's text: changing either alone breaks the
// build.
static_assert(format::max_plain_size == std::int64_t{1980} * 1048576, "the too-large status names the limit");

namespace {

std::string_view encryption_status(std::optional<std::int64_t> size, format::EncryptionFormat in_force) {
  const bool too_large = in_force == format::EncryptionFormat::compatible && size && *size > format::max_plain_size;
  return too_large ? too_large_to_encrypt : ready_to_encrypt;
}

}  // namespace

std::string_view initial_status(std::string_view path, AddedBy how, std::optional<std::int64_t> size,
                                format::EncryptionFormat in_force) {
  // Checked first, so such a name never gets a decrypt or size status.
  if (platform::holds_unsupported_character(path)) return unsupported_name;
  const std::string_view last_three = path.substr(path.size() < 3 ? 0 : path.size() - 3);
  const bool decrypt = last_three == "nef" || last_three == "nez" ||
                       (how == AddedBy::dialog && format::has_older_marker(path));
  if (decrypt) return ready_to_decrypt;
  return encryption_status(size, in_force);
}

std::vector<std::string> dropped_paths(std::string_view text) {
  auto paths = text::split(text, "\r\n");
  // "a\r\nb\r\n" splits to a, b and an empty last piece, which is dropped; a single piece stays as
  // it is.
  if (paths.size() > 1 && paths.back().empty()) paths.pop_back();
  return paths;
}

std::string duplicates_message(std::string_view listed) {
  return "如下文件：\r\n" + std::string(listed) + "已经存在，已被排除！";
}

FileQueue::FileQueue(ui::ReportList& list, std::set<std::string>& paths, platform::FileSystem& files)
    : list_(list), paths_(paths), files_(files) {}

std::vector<std::string> FileQueue::add(const std::vector<std::string>& paths, AddedBy how) {
  std::vector<std::string> left_out;
  std::vector<std::vector<std::string>> rows;
  const int first = list_.row_count();
  for (const auto& path : paths) {
    if (path.empty()) continue;  // names no file; the job would stop at such a row
    // A path repeated within one call is left out at its second occurrence too, since the set
    // already holds it.
    if (!paths_.insert(path).second) {
      left_out.push_back(path);
      continue;
    }
    // A name GBK cannot hold is only shown: it is never asked for as a path.
    const auto size = platform::holds_unsupported_character(path) ? std::nullopt : files_.file_size(path);
    // Numbers continue from the rows already shown: with 3 rows and two new paths, they get 4 and
    // 5.
    rows.push_back({std::to_string(first + static_cast<int>(rows.size()) + 1), path, size_text(size),
                    std::string(initial_status(path, how, size, in_force_))});
  }
  if (!rows.empty()) list_.add_rows(rows);
  return left_out;
}

bool FileQueue::remove_selected() {
  const auto selected = list_.selected_rows();
  if (selected.empty()) return false;
  // The path is read from the row before the row goes, and only the first selected row is removed.
  paths_.erase(list_.cell(selected.front(), queue_column::path));
  list_.remove_row(selected.front());
  renumber(selected.front());
  return true;
}

void FileQueue::remove_all() {
  paths_.clear();
  list_.clear();
}

void FileQueue::follow_format(format::EncryptionFormat in_force) {
  in_force_ = in_force;
  for (int row = 0; row < list_.row_count(); ++row) {
    const std::string status = list_.cell(row, queue_column::status);
    if (status != ready_to_encrypt && status != too_large_to_encrypt) continue;
    // The size is asked again, so a file that changed size since it was added is judged as it is
    // now.
    const auto size = files_.file_size(list_.cell(row, queue_column::path));
    const std::string_view relabelled = encryption_status(size, in_force);
    if (relabelled != status) list_.set_cell(row, queue_column::status, relabelled);
  }
}

void FileQueue::renumber(int from) {
  const int rows = list_.row_count();
  for (int row = from; row < rows; ++row) list_.set_cell(row, queue_column::number, std::to_string(row + 1));
}

}  // namespace quillet::pages
