#include "tools/file_md5.h"

#include "crypto/digest.h"
#include "platform/overlapped_chunks.h"

#include <array>
#include <limits>
#include <optional>

namespace quillet::tools {
namespace {

// Fills piece with the next bytes of the file; the count read, short of the piece only at the end
// of the file, or nullopt on a read error.
std::optional<std::size_t> read_piece(platform::File& file, std::span<std::uint8_t> piece) {
  std::size_t filled = 0;
  while (filled < piece.size()) {
    const auto got = file.read(piece.subspan(filled));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    filled += *got;
  }
  return filled;
}

}  // namespace

std::variant<std::string, Md5Failure> file_md5(platform::FileSystem& files, const std::string& path,
                                               const Md5Progress& progress) {
  const auto file = files.open(path, platform::OpenMode::read);
  if (!file || files.is_directory(path)) return Md5Failure::cannot_open;
  const std::int64_t size = file->size().value_or(-1);
  crypto::Md5Accumulator md5;
  if (!md5.ok()) return Md5Failure::read_failed;

  // The bytes read into the piece of each item. Reading runs one item ahead of hashing, so items
  // two apart never use their entry at the same time.
  std::array<std::size_t, 2> filled{};
  const auto filled_of = [&filled](int item) -> std::size_t& { return filled[static_cast<std::size_t>(item % 2)]; };
  std::int64_t done = 0;
  const platform::ChunkStages stages{
      .read = [&](int item, std::span<std::uint8_t> piece) {
        const auto got = read_piece(*file, piece);
        if (got) filled_of(item) = *got;
        return got.has_value();
      },
      .work = [&](int item, std::span<std::uint8_t> piece) -> std::optional<std::span<const std::uint8_t>> {
        if (filled_of(item) == 0) return std::span<const std::uint8_t>{};
        md5.update(piece.first(filled_of(item)));
        done += static_cast<std::int64_t>(filled_of(item));
        if (progress) progress(done, size);
        return std::span<const std::uint8_t>{};
      },
      // A short piece is the end of the file; so is an empty one after a full piece.
      .ended = [&](int item) { return filled_of(item) < md5_piece_size; },
  };
  // The file is read to its end, however far that is.
  if (platform::run_overlapped(std::numeric_limits<int>::max(), md5_piece_size, stages)) return Md5Failure::read_failed;
  if (done < size) return Md5Failure::changed_while_read;
  return md5.finish_hex();
}

std::string_view md5_failure_message(Md5Failure failure) {
  switch (failure) {
    case Md5Failure::cannot_open: return "无法打开这个文件，请确认文件存在并且没有被其它程序占用！";
    case Md5Failure::read_failed: return "读取文件数据时出错，没有得到MD5值！";
    case Md5Failure::changed_while_read: return "文件在读取期间被改动，没有得到MD5值，请稍后再试！";
  }
  return {};
}

}  // namespace quillet::tools
