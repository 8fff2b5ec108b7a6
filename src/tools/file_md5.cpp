#include "tools/file_md5.h"

#include "crypto/digest.h"

#include <future>
#include <optional>
#include <vector>

namespace quillet::tools {
namespace {

using Piece = std::vector<std::uint8_t>;

// Fills piece with the next bytes of the file; its new size is the count read (0 at the end).
// False on a read error.
bool read_piece(platform::File& file, Piece& piece) {
  piece.resize(md5_piece_size);
  std::size_t filled = 0;
  while (filled < piece.size()) {
    const auto got = file.read(std::span(piece).subspan(filled));
    if (!got) return false;
    if (*got == 0) break;
    filled += *got;
  }
  piece.resize(filled);
  return true;
}

}  // namespace

std::variant<std::string, Md5Failure> file_md5(platform::FileSystem& files, const std::string& path,
                                               const Md5Progress& progress) {
  const auto file = files.open(path, platform::OpenMode::read);
  if (!file || files.is_directory(path)) return Md5Failure::cannot_open;
  const std::int64_t size = file->size().value_or(-1);
  crypto::Md5Accumulator md5;
  if (!md5.ok()) return Md5Failure::read_failed;

  Piece hashing;
  Piece reading;
  if (!read_piece(*file, hashing)) return Md5Failure::read_failed;
  std::int64_t done = 0;
  while (!hashing.empty()) {
    // The reader has the file to itself until get() returns; this thread only hashes.
    auto next = std::async(std::launch::async, [&] { return read_piece(*file, reading); });
    md5.update(hashing);
    done += static_cast<std::int64_t>(hashing.size());
    if (progress) progress(done, size);
    if (!next.get()) return Md5Failure::read_failed;
    std::swap(hashing, reading);
  }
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
