#include "zip/zip_reader.h"

#include "platform/encoding.h"
#include "zip/entry_names.h"
#include "zip/entry_places.h"
#include "zip/staging_folder.h"
#include "zip/zip_records.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <variant>
#include <vector>

namespace quillet::zip {
namespace {

using Result = ExtractResult;

constexpr std::size_t buffer_size = std::size_t{1} << 20;
// A central directory this large would list about a million entries; such archives are refused
// rather than read into memory.
constexpr std::uint64_t max_directory_size = std::uint64_t{64} << 20;

struct Entry {
  EntryPath path;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;  // of the local header
};

struct Directory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t count = 0;
};

std::span<std::uint8_t> bytes_of(std::string& s) { return {reinterpret_cast<std::uint8_t*>(s.data()), s.size()}; }

bool read_at(platform::File& file, std::uint64_t at, std::size_t n, std::string& out) {
  out.assign(n, '\0');
  if (at > static_cast<std::uint64_t>(INT64_MAX) || !file.seek(static_cast<std::int64_t>(at), platform::SeekFrom::begin)) {
    return false;
  }
  const auto got = file.read(bytes_of(out));
  return got && *got == n;
}

std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The end record, and the zip64 end record when a locator stands before it.
std::variant<Directory, Result> find_directory(platform::File& file, std::uint64_t length) {
  if (length < end_size) return Result::damaged;
  const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(length, end_size + max_comment_size));
  const std::uint64_t tail_at = length - tail_size;
  std::string tail;
  if (!read_at(file, tail_at, tail_size, tail)) return Result::unreadable;
  std::size_t pos = tail_size - end_size + 1;
  for (;;) {
    if (pos == 0) return Result::damaged;
    --pos;
    if (get32(tail, pos) == end_signature && pos + end_size + get16(tail, pos + 20) <= tail_size) break;
  }
  const std::uint64_t end_at = tail_at + pos;
  std::uint64_t disk = get16(tail, pos + 4);
  std::uint64_t directory_disk = get16(tail, pos + 6);
  std::uint64_t on_disk = get16(tail, pos + 8);
  Directory d{get32(tail, pos + 16), get32(tail, pos + 12), get16(tail, pos + 10)};
  std::uint64_t directory_end_limit = end_at;

  // The bytes before the end record may only look like a locator: the end of the last entry's
  // name or comment. A locator counts when it leads to a zip64 end record; one that does not is
  // damage only when the end record's own fields say that the zip64 record holds the values.
  const bool needs_zip64 = disk == zip64_marker16 || directory_disk == zip64_marker16 || on_disk == zip64_marker16 ||
                           d.count == zip64_marker16 || d.size == zip64_marker32 || d.offset == zip64_marker32;
  std::string locator;
  std::string record;
  const bool has_locator =
      end_at >= zip64_locator_size && read_at(file, end_at - zip64_locator_size, zip64_locator_size, locator) &&
      get32(locator, 0) == zip64_locator_signature;
  const std::uint64_t record_at = has_locator ? get64(locator, 8) : 0;
  const bool has_record = has_locator && record_at <= end_at - zip64_locator_size &&
                          read_at(file, record_at, zip64_end_size, record) && get32(record, 0) == zip64_end_signature;
  if (has_locator && !has_record && needs_zip64) return Result::damaged;
  if (has_record) {
    if (get32(locator, 16) > 1) return Result::unsupported;
    disk = get32(record, 16);
    directory_disk = get32(record, 20);
    on_disk = get64(record, 24);
    d = {get64(record, 48), get64(record, 40), get64(record, 32)};
    directory_end_limit = record_at;
  }
  if (disk != 0 || directory_disk != 0 || on_disk != d.count) return Result::unsupported;
  if (d.offset > directory_end_limit || d.size > directory_end_limit - d.offset) return Result::damaged;
  if (d.size > max_directory_size) return Result::unsupported;
  return d;
}

// The entry's name in GBK: UTF-8 when its flag says so, else the Info-ZIP UTF-8 field when it
// belongs to this name, else the bytes as they are (the system code page of the tool that wrote it).
std::optional<std::string> entry_name(std::string_view raw, std::uint16_t flags, std::optional<std::string_view> unicode,
                                      std::uint32_t unicode_crc) {
  if (flags & flag_utf8_name) return platform::utf8_to_gbk(raw);
  if (unicode && unicode_crc == crc_of(raw)) {
    if (auto converted = platform::utf8_to_gbk(*unicode)) return converted;
  }
  return std::string(raw);
}

// One central directory header at pos; pos moves past it.
std::variant<Entry, Result> parse_entry(std::string_view directory, std::size_t& pos) {
  if (directory.size() - pos < central_header_size || get32(directory, pos) != central_header_signature) {
    return Result::damaged;
  }
  const std::uint16_t flags = get16(directory, pos + 8);
  Entry e;
  e.method = get16(directory, pos + 10);
  e.crc = get32(directory, pos + 16);
  e.compressed = get32(directory, pos + 20);
  e.size = get32(directory, pos + 24);
  const std::size_t name_size = get16(directory, pos + 28);
  const std::size_t extra_size = get16(directory, pos + 30);
  const std::size_t comment_size = get16(directory, pos + 32);
  std::uint32_t disk = get16(directory, pos + 34);
  e.offset = get32(directory, pos + 42);
  const std::size_t record_size = central_header_size + name_size + extra_size + comment_size;
  if (directory.size() - pos < record_size) return Result::damaged;
  const std::string_view raw_name = directory.substr(pos + central_header_size, name_size);
  const std::string_view extra = directory.substr(pos + central_header_size + name_size, extra_size);
  pos += record_size;

  std::optional<std::string_view> unicode;
  std::uint32_t unicode_crc = 0;
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint16_t id = get16(extra, at);
    const std::size_t size = get16(extra, at + 2);
    if (at + 4 + size > extra.size()) break;
    const std::string_view field = extra.substr(at + 4, size);
    at += 4 + size;
    if (id == zip64_extra_id) {
      // Only the fields whose 32-bit value is all ones are there, in this order.
      std::size_t f = 0;
      for (std::uint64_t* value : {&e.size, &e.compressed, &e.offset}) {
        if (*value != zip64_marker32) continue;
        if (f + 8 > field.size()) return Result::damaged;
        *value = get64(field, f);
        f += 8;
      }
      if (disk == zip64_marker16) {
        if (f + 4 > field.size()) return Result::damaged;
        disk = get32(field, f);
      }
    } else if (id == unicode_path_extra_id && size >= 5 && field[0] == 1) {
      unicode_crc = get32(field, 1);
      unicode = field.substr(5);
    }
  }

  if (disk != 0 || (flags & flag_encrypted) || (e.method != method_stored && e.method != method_deflated)) {
    return Result::unsupported;
  }
  if (e.method == method_stored && e.compressed != e.size) return Result::damaged;
  const auto name = entry_name(raw_name, flags, unicode, unicode_crc);
  if (!name) return Result::unsupported;
  auto path = entry_path(*name);
  if (!path) return Result::unsafe_name;
  e.path = std::move(*path);
  return e;
}

std::variant<std::vector<Entry>, Result> read_entries(platform::File& file, const Directory& d) {
  std::string directory;
  if (!read_at(file, d.offset, static_cast<std::size_t>(d.size), directory)) return Result::unreadable;
  std::vector<Entry> entries;
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < d.count; ++i) {
    auto parsed = parse_entry(directory, pos);
    if (auto* failure = std::get_if<Result>(&parsed)) return *failure;
    entries.push_back(std::move(std::get<Entry>(parsed)));
  }
  return entries;
}

class Inflater {
public:
  Inflater() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }
  z_stream& stream() { return z_; }

private:
  z_stream z_{};
  bool ok_ = false;
};

// Writes the entry's data, checked against its size and CRC, into out.
Result unpack(platform::File& in, const Entry& e, platform::File& out) {
  Inflater inflater;
  if (!inflater.ok()) return Result::damaged;
  z_stream& z = inflater.stream();
  // Buffers as large as the entry needs, up to a limit; never filled before use.
  const auto sized = [](std::uint64_t needed) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::min<std::uint64_t>(needed, buffer_size)));
  };
  const std::size_t packed_size = sized(e.compressed);
  // One more than the size, to notice data beyond it; a size of all ones has no room for that.
  const std::size_t plain_size = sized(e.size < buffer_size ? e.size + 1 : buffer_size);
  const auto packed_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(packed_size);
  const auto plain_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(plain_size);
  const std::span packed(packed_buffer.get(), packed_size);
  const std::span plain(plain_buffer.get(), plain_size);
  std::uint32_t crc = 0;
  std::uint64_t produced = 0;
  bool ended = e.method == method_stored || (e.compressed == 0 && e.size == 0);

  auto take = [&](std::span<const std::uint8_t> data) {
    produced += data.size();
    crc = static_cast<std::uint32_t>(crc32(crc, data.data(), static_cast<uInt>(data.size())));
    return produced <= e.size && out.write(data);
  };

  for (std::uint64_t left = e.compressed; left > 0;) {
    const auto chunk = packed.first(static_cast<std::size_t>(std::min<std::uint64_t>(left, packed.size())));
    const auto got = in.read(chunk);
    if (!got || *got != chunk.size()) return Result::damaged;
    left -= chunk.size();
    if (e.method == method_stored) {
      if (!take(chunk)) return produced > e.size ? Result::damaged : Result::write_failed;
      continue;
    }
    z.next_in = chunk.data();
    z.avail_in = static_cast<uInt>(chunk.size());
    while (!ended) {
      z.next_out = plain.data();
      z.avail_out = static_cast<uInt>(plain.size());
      const int r = inflate(&z, Z_NO_FLUSH);
      if (r == Z_STREAM_END) {
        ended = true;
      } else if (r != Z_OK && r != Z_BUF_ERROR) {
        return Result::damaged;
      }
      if (!take(plain.first(plain.size() - z.avail_out))) {
        return produced > e.size ? Result::damaged : Result::write_failed;
      }
      if (z.avail_out != 0) break;  // all input taken
    }
  }
  return ended && produced == e.size && crc == e.crc ? Result::ok : Result::damaged;
}

// Where an entry lands below folder: the file, or for a folder entry the folder itself.
std::string place_of(const platform::FileSystem& files, const std::string& folder, const EntryPath& path) {
  std::string at = folder;
  for (const auto& part : path.parts) at = files.join(at, part);
  return at;
}

// Whether an entry would land on one of the kept files: under a name that may be its name (as
// folded_name sees them), or on the very file under another name (a link to it, say).
bool lands_on_kept(const platform::FileSystem& files, const std::string& folder, const std::vector<Entry>& entries,
                   const EntryPlaces& places, const std::vector<std::string>& kept) {
  const std::string folded = folded_name(folder);
  const std::string base = folded.empty() ? folded : folded + "/";
  for (const std::string& k : kept) {
    const std::string name = folded_name(k);
    if (name.starts_with(base) && places.has(std::string_view(name).substr(base.size()))) return true;
  }
  for (const Entry& e : entries) {
    if (e.path.folder) continue;
    const std::string target = place_of(files, folder, e.path);
    if (!files.exists(target)) continue;
    for (const std::string& k : kept) {
      if (files.same_file(target, k)) return true;
    }
  }
  return false;
}

// The sizes the file entries claim, added up (at most the largest value).
std::uint64_t declared_size(const std::vector<Entry>& entries) {
  std::uint64_t total = 0;
  for (const Entry& e : entries) {
    if (e.path.folder) continue;
    total = e.size > UINT64_MAX - total ? UINT64_MAX : total + e.size;
  }
  return total;
}

// Unpacks a file entry into unpacked, a scratch file of the job's own.
Result unpack_entry(platform::FileSystem& files, platform::File& in, const Entry& e, const std::string& unpacked,
                    std::uint64_t data_limit) {
  std::string header;
  if (e.offset > data_limit || !read_at(in, e.offset, local_header_size, header) ||
      get32(header, 0) != local_header_signature) {
    return Result::damaged;
  }
  const std::uint64_t data_at = e.offset + local_header_size + get16(header, 26) + get16(header, 28);
  if (data_at > data_limit || e.compressed > data_limit - data_at ||
      !in.seek(static_cast<std::int64_t>(data_at), platform::SeekFrom::begin)) {
    return Result::damaged;
  }
  const auto out = files.open(unpacked, platform::OpenMode::create);
  if (!out) return Result::write_failed;
  const Result result = unpack(in, e, *out);
  if (result != Result::ok) return result;
  return out->flush() ? Result::ok : Result::write_failed;
}

}  // namespace

ExtractResult extract_all(platform::FileSystem& files, const std::string& archive, const std::string& folder,
                          std::span<const std::string> kept) {
  const auto file = files.open(archive, platform::OpenMode::read);
  const auto length = file ? file->size() : std::nullopt;
  if (!length) return Result::unreadable;
  const auto directory = find_directory(*file, static_cast<std::uint64_t>(*length));
  if (const auto* failure = std::get_if<Result>(&directory)) return *failure;
  const auto& d = std::get<Directory>(directory);
  // Every name is checked before anything is written: that it stays in the folder, that no two
  // entries land on one another, and that none lands on the archive or a kept file.
  const auto entries = read_entries(*file, d);
  if (const auto* failure = std::get_if<Result>(&entries)) return *failure;
  const auto& list = std::get<std::vector<Entry>>(entries);
  EntryPlaces places;
  for (const Entry& e : list) {
    if (!places.take(e.path)) return Result::damaged;
  }
  std::vector<std::string> untouchable(kept.begin(), kept.end());
  untouchable.push_back(archive);
  if (lands_on_kept(files, folder, list, places, untouchable)) return Result::damaged;
  // No entry may write more than it claims, so the claims bound what is written.
  const auto free = files.free_space(folder.empty() ? "." : folder);
  if (free && declared_size(list) > *free) return Result::no_space;

  // Every file is unpacked into a folder of the extraction's own and checked there, so that a
  // damaged entry or a full disk leaves nothing behind: no folder is made and no file replaced
  // until all are unpacked, and then all take their places or none.
  StagingFolder staging(files, folder);
  if (!staging.ok()) return Result::write_failed;
  // Its name is fresh and of the program's own; an archive that names it all the same is hostile.
  if (places.has(staging.name())) return Result::damaged;
  std::vector<std::string> folders;  // each after its parent
  std::set<std::string> listed;
  std::vector<std::string> targets;
  for (const Entry& e : list) {
    std::string at = folder;
    const std::size_t depth = e.path.folder ? e.path.parts.size() : e.path.parts.size() - 1;
    for (std::size_t i = 0; i < depth; ++i) {
      at = files.join(at, e.path.parts[i]);
      if (listed.insert(at).second) folders.push_back(at);
    }
    if (e.path.folder) continue;
    const auto* unpacked = staging.add(e.path.parts.back());
    if (!unpacked) return Result::write_failed;
    const Result r = unpack_entry(files, *file, e, unpacked->path(), d.offset);
    if (r != Result::ok) return r;
    targets.push_back(files.join(at, e.path.parts.back()));
  }
  if (staging.place(folders, targets)) return Result::ok;
  return staging.target_kept() ? Result::target_kept : Result::write_failed;
}

}  // namespace quillet::zip
