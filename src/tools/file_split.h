// Splitting a file into numbered pieces, with a batch script that joins them again.
//
// For a source NAME and a folder DIR the pieces are DIR\NAME.1, DIR\NAME.2, ... DIR\NAME.N and the
// script is DIR\双击合并NAME.bat. Every piece but the last holds exactly the piece size; the last
// holds the rest, and a remainder of at most a ten-millionth of a piece joins the last piece
// instead of making one of its own.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillet::tools {

inline constexpr std::string_view merge_script_prefix = "双击合并";
inline constexpr std::int64_t kilobyte = 1024;

// The number of pieces a source of length bytes is cut into; at least 1.
[[nodiscard]] std::int64_t split_piece_count(std::int64_t length, std::int64_t piece_size);

// NAME + "." + n.
[[nodiscard]] std::string piece_name(std::string_view name, std::int64_t n);
// "双击合并" + NAME + ".bat".
[[nodiscard]] std::string merge_script_name(std::string_view name);
// The script that joins pieces 1 to count of NAME in its own folder: GBK, lines ended by CR LF
// except the last. Every name stands in double quotes with "%" doubled, so the command
// interpreter takes it literally. The pieces are joined by one copy command, or by several when
// one would be too long for the command interpreter.
[[nodiscard]] std::string merge_script(std::string_view name, std::int64_t count);

// Why a split is not started.
enum class SplitRefusal {
  incomplete,  // a box empty, the source equal to the folder, or a piece size whose leading digits give no
               // positive whole number
  too_small,   // the source is missing or not larger than one piece
};

// Checks the inputs as the user gave them: the source path, the target folder, the piece size in
// kilobytes as typed (read from its leading digits: "12abc" is 12, "1.5" is 1), and the source's
// size (nullopt when there is no such file). Gives the piece size in bytes.
[[nodiscard]] std::variant<std::int64_t, SplitRefusal> check_split_inputs(std::string_view source,
                                                                          std::string_view folder,
                                                                          std::string_view kilobytes,
                                                                          std::optional<std::int64_t> source_size);

enum class SplitFailure {
  open_source,        // the source cannot be opened
  create_piece,       // a piece before the last cannot be created
  create_last_piece,  // the last piece cannot be created
  write_piece,        // writing a piece failed (disk full)
  read_source,        // reading the source failed, or it ended early
  write_script,       // the merge script cannot be written
  target_kept,        // a file of a piece's or the script's name could not be retired before being
                      // replaced (platform::OutputFile), so nothing was replaced
};

struct SplitDone {
  std::vector<std::string> pieces;  // full paths, in order
  std::string script;               // full path
};

// Called after each block written, with the bytes written so far and the source's length.
using SplitProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Cuts source into pieces of piece_size bytes in folder and writes the merge script beside them.
// The pieces and the script replace the files of their names together, once all are complete; on
// failure every file of the folder stays as it was.
[[nodiscard]] std::variant<SplitDone, SplitFailure> split_file(platform::FileSystem& files, const std::string& source,
                                                               const std::string& folder, std::int64_t piece_size,
                                                               const SplitProgress& progress = {});

// The text after the path's folder (the whole path when it has none).
[[nodiscard]] std::string file_name_of(const platform::FileSystem& files, const std::string& path);

[[nodiscard]] std::string_view split_refusal_message(SplitRefusal refusal);
[[nodiscard]] std::string_view split_failure_message(SplitFailure failure);

}  // namespace quillet::tools
