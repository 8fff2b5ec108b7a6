// The file queue: the list of files waiting for the batch file job, one row per path with its
// number, the path, the size and a status, and the set of the paths in it, which keeps a path
// from being queued twice.
#pragma once

#include "format/encryption_format.h"
#include "platform/files.h"
#include "ui/widgets.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::pages {

namespace queue_column {
inline constexpr int number = 0;
inline constexpr int path = 1;
inline constexpr int size = 2;
inline constexpr int status = 3;
}  // namespace queue_column

inline constexpr std::string_view ready_to_encrypt = "准备加密";
inline constexpr std::string_view ready_to_decrypt = "准备解密";
// The name holds a character GBK cannot hold (platform/unsupported_names.h): the job passes the row over.
inline constexpr std::string_view unsupported_name = "文件名不受支持";
// A file the encrypted format cannot hold (max_plain_size): encrypting it fails unless compression
// brings it below the limit.
inline constexpr std::string_view too_large_to_encrypt = "超过1980MB";

// The value brought to two decimal places with halves going up, keeping its sign.
[[nodiscard]] double round_to_hundredths(double value);

// The size column: the size in MiB to two decimal places, in up to 13 significant digits without
// trailing zeros, and "MB" ("0.5MB", "1MB", "0.95MB"). Empty for a path that names no file.
[[nodiscard]] std::string size_text(std::optional<std::int64_t> bytes);

enum class AddedBy { dialog, drop, command_line };

// The status a row starts with. A name GBK cannot hold says so; otherwise a guess whether the job
// will decrypt the file: its last three bytes are "nef" or "nez"; from the file dialog, a file
// name holding "_加密" counts as well. A file to be encrypted that is larger than the compatible
// format holds (size in bytes, nullopt for no file) says so while that format is in force.
[[nodiscard]] std::string_view initial_status(std::string_view path, AddedBy how,
                                              std::optional<std::int64_t> size = std::nullopt,
                                              format::EncryptionFormat in_force = format::EncryptionFormat::compatible);

// The paths of a drop's text: one path, or several each followed by "\r\n".
[[nodiscard]] std::vector<std::string> dropped_paths(std::string_view text);

// The message for paths left out as already queued; listed is every path followed by "\r\n", or
// one path alone.
[[nodiscard]] std::string duplicates_message(std::string_view listed);

class FileQueue {
public:
  // The list shows the rows; paths holds exactly the texts of their path column.
  FileQueue(ui::ReportList& list, std::set<std::string>& paths, platform::FileSystem& files);

  // Appends a row for every path not queued yet, in order; returns the paths left out as
  // duplicates. Empty paths are passed over.
  std::vector<std::string> add(const std::vector<std::string>& paths, AddedBy how);
  // Removes the first selected row and numbers the rows below it again; false when no row is
  // selected (the numbers are right as they are).
  bool remove_selected();
  void remove_all();
  // Puts in_force in force for rows added from now on, and labels the rows waiting to be
  // encrypted again for it: a file too large for the compatible format is not for the strong one.
  void follow_format(format::EncryptionFormat in_force);

private:
  void renumber(int from);

  ui::ReportList& list_;
  std::set<std::string>& paths_;
  platform::FileSystem& files_;
  format::EncryptionFormat in_force_ = format::EncryptionFormat::compatible;
};

}  // namespace quillet::pages
