#include "tools/file_split.h"

#include "platform/output_file.h"
#include "text/batch_text.h"
#include "text/gbk.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace quillet::tools {
namespace {

// Pieces are copied through a buffer of this size, whatever the piece size: small enough to stay
// in the processor's cache between the read and the write.
constexpr std::size_t copy_block = 128 << 10;
// Bytes of one line of the merge script, its line break included, kept below the command
// interpreter's limit of 8191 characters.
constexpr std::size_t longest_command = 8000;

constexpr std::string_view script_head[] = {
    "@echo off",
    "echo. =======================================================",
    "echo.",
    "echo. ★★Quillet 3 -- 分割文件合并批处理文件★★",
    "echo. 注意：如果文件夹内已存在同名文件，同名文件将被覆盖！",
    "echo.",
    "echo. =======================================================",
    "echo. & pause",
    "echo.",
};
constexpr std::string_view script_tail[] = {
    "echo.", "echo. 文件合并操作完成！", "echo. 感谢您使用 Quillet 3!", "echo.", "echo. & pause",
};

// The whole number at the front of the text, read the way a decimal integer is read from a text:
// blanks first, then a sign, then as many digits as follow ("12abc" reads 12, "1.5" reads 1).
// Nullopt when no digit follows, and for a number below 1 or above most.
std::optional<std::int64_t> leading_whole_number(std::string_view text, std::int64_t most) {
  text = text::trim_left(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    const int digit = text[digits] - '0';
    if (value > (most - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (digits == 0 || negative || value < 1) return std::nullopt;
  return value;
}

// Copies count bytes from source into piece, which is then closed.
std::optional<SplitFailure> write_piece(platform::OutputFile& piece, platform::File& source, std::int64_t count,
                                        bool last, std::vector<std::uint8_t>& buffer,
                                        const std::function<void(std::int64_t)>& written) {
  const SplitFailure create_failure = last ? SplitFailure::create_last_piece : SplitFailure::create_piece;
  if (!piece.ok()) return create_failure;
  while (count > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
    // A read stops short only at the end of the file: a source that has shrunk.
    const auto got = source.read(std::span(buffer).first(want));
    if (!got || *got != want) return SplitFailure::read_source;
    if (!piece.file().write(std::span(buffer).first(want))) return SplitFailure::write_piece;
    count -= static_cast<std::int64_t>(want);
    written(static_cast<std::int64_t>(want));
  }
  // The source stays as it was, so a piece lost in a crash is made again by splitting again: it
  // need not wait for the storage device before it takes its name.
  if (!piece.close(platform::OutputFile::Flush::cache_only)) return SplitFailure::write_piece;
  return std::nullopt;
}

}  // namespace

std::int64_t split_piece_count(std::int64_t length, std::int64_t piece_size) {
  if (piece_size <= 0) return 1;
  const std::int64_t whole = length / piece_size;
  // The fraction remainder / piece_size exceeds 1e-7 exactly when the remainder exceeds
  // piece_size / 10^7 rounded down, both being whole numbers.
  const std::int64_t remainder = length % piece_size;
  const std::int64_t count = whole + (remainder > piece_size / 10'000'000 ? 1 : 0);
  return std::max<std::int64_t>(count, 1);
}

std::string piece_name(std::string_view name, std::int64_t n) {
  return std::string(name).append(".").append(std::to_string(n));
}

std::string merge_script_name(std::string_view name) {
  return std::string(merge_script_prefix).append(name).append(".bat");
}

std::string merge_script(std::string_view name, std::int64_t count) {
  std::string script;
  for (const auto line : script_head) script.append(line).append("\r\n");
  // One copy command joins all pieces. The command interpreter takes lines of at most 8191
  // characters, so a join that would be longer goes on over further commands, each appending
  // the next pieces to the file joined so far.
  const std::string target = std::string(" ").append(text::batch_quoted(name)).append("\r\n");
  std::string command = std::string("Copy /b ").append(text::batch_quoted(piece_name(name, 1)));
  for (std::int64_t k = 2; k <= count; ++k) {
    const std::string next = std::string("+").append(text::batch_quoted(piece_name(name, k)));
    if (command.size() + next.size() + target.size() > longest_command) {
      script.append(command).append(target);
      command = std::string("Copy /b ").append(text::batch_quoted(name));
    }
    command += next;
  }
  script.append(command).append(target);
  for (std::size_t i = 0; i < std::size(script_tail); ++i) {
    if (i > 0) script += "\r\n";
    script += script_tail[i];
  }
  return script;
}

std::variant<std::int64_t, SplitRefusal> check_split_inputs(std::string_view source, std::string_view folder,
                                                            std::string_view kilobytes,
                                                            std::optional<std::int64_t> source_size) {
  if (source.empty() || folder.empty() || source == folder || kilobytes.empty()) return SplitRefusal::incomplete;
  const auto size_kb = leading_whole_number(kilobytes, std::numeric_limits<std::int64_t>::max() / kilobyte);
  if (!size_kb) return SplitRefusal::incomplete;
  const std::int64_t piece_size = *size_kb * kilobyte;
  if (!source_size || *source_size <= piece_size) return SplitRefusal::too_small;
  return piece_size;
}

std::string file_name_of(const platform::FileSystem& files, const std::string& path) {
  std::string_view name = path;
  name.remove_prefix(files.folder_of(path).size());
  while (name.starts_with('\\') || name.starts_with('/')) name.remove_prefix(1);
  return std::string(name);
}

std::variant<SplitDone, SplitFailure> split_file(platform::FileSystem& files, const std::string& source,
                                                 const std::string& folder, std::int64_t piece_size,
                                                 const SplitProgress& progress) {
  const auto input = files.open(source, platform::OpenMode::read_deny_write);
  if (!input || piece_size <= 0) return SplitFailure::open_source;
  const auto length = input->size();
  if (!length) return SplitFailure::read_source;
  const std::int64_t count = split_piece_count(*length, piece_size);
  const std::string name = file_name_of(files, source);

  // Every piece and the script wait as temporary files until all are written; then they replace
  // their targets together, or not at all.
  SplitDone done;
  std::vector<std::unique_ptr<platform::OutputFile>> outputs;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(piece_size, copy_block)));
  std::int64_t copied = 0;
  const auto written = [&](std::int64_t bytes) {
    copied += bytes;
    if (progress) progress(copied, *length);
  };
  for (std::int64_t n = 1; n <= count; ++n) {
    const bool last = n == count;
    const std::int64_t bytes = last ? *length - (count - 1) * piece_size : piece_size;
    done.pieces.push_back(files.join(folder, piece_name(name, n)));
    outputs.push_back(std::make_unique<platform::OutputFile>(files, done.pieces.back()));
    if (const auto failure = write_piece(*outputs.back(), *input, bytes, last, buffer, written)) return *failure;
  }
  done.script = files.join(folder, merge_script_name(name));
  outputs.push_back(std::make_unique<platform::OutputFile>(files, done.script));
  const std::string script = merge_script(name, count);
  platform::OutputFile& script_output = *outputs.back();
  if (!script_output.ok() ||
      !script_output.file().write({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()}) ||
      !script_output.close()) {
    return SplitFailure::write_script;
  }
  std::vector<platform::OutputFile*> all;
  for (const auto& output : outputs) all.push_back(output.get());
  if (const auto failed = platform::commit_together(all)) {
    if (all[*failed]->target_kept()) return SplitFailure::target_kept;
    const auto index = static_cast<std::int64_t>(*failed);
    if (index == count) return SplitFailure::write_script;
    return index + 1 == count ? SplitFailure::create_last_piece : SplitFailure::create_piece;
  }
  return done;
}

std::string_view split_refusal_message(SplitRefusal refusal) {
  switch (refusal) {
    case SplitRefusal::incomplete: return "出现错误！\r\n请将所有内容填写完整，并且确认无误后再执行分割！";
    case SplitRefusal::too_small: return "目标文件小于设定的分割大小！";
  }
  return {};
}

std::string_view split_failure_message(SplitFailure failure) {
  switch (failure) {
    case SplitFailure::open_source: return "打开原始文件失败！";
    case SplitFailure::create_piece: return "创建文件失败(1)！";
    case SplitFailure::create_last_piece: return "创建文件失败(2)！";
    case SplitFailure::write_piece: return "写入文件数据失败！";
    case SplitFailure::read_source: return "读取原始文件失败！";
    case SplitFailure::write_script: return "写入合并批处理文件失败！";
    case SplitFailure::target_kept: return "同名的旧文件未能放入回收站，没有替换它，分割未完成！";
  }
  return {};
}

}  // namespace quillet::tools
