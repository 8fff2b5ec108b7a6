#include "zip/zip_writer.h"

#include "platform/encoding.h"
#include "platform/output_file.h"
#include "zip/zip_records.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <variant>

namespace quillet::zip {
namespace {

// Sources from this size on get zip64 fields from the start: deflate can grow data by a few bytes
// in ten thousand, so nothing smaller can come out larger than a 32-bit field holds.
constexpr std::int64_t zip64_threshold = 0xFF000000;

std::uint16_t dos_time(const platform::LocalTime& t) {
  return static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

std::uint16_t dos_date(const platform::LocalTime& t) {
  if (t.year < 1980 || t.year > 2107) return (1 << 5) | 1;  // 1 January 1980
  return static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The Info-ZIP field that carries a name in UTF-8 beside the GBK name of the header, so that tools
// on systems with another code page show it right. None for plain ASCII names.
std::string unicode_path_extra(std::string_view name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; })) {
    return {};
  }
  const auto utf8 = platform::gbk_to_utf8(name);
  if (!utf8 || utf8->size() > 0xFFF0) return {};
  std::string extra;
  put16(extra, unicode_path_extra_id);
  put16(extra, static_cast<std::uint16_t>(1 + 4 + utf8->size()));
  extra.push_back(1);
  put32(extra, crc_of(name));
  extra += *utf8;
  return extra;
}

std::uint32_t field32(std::uint64_t value, bool zip64) {
  return zip64 ? zip64_marker32 : static_cast<std::uint32_t>(value);
}

struct Entry {
  std::string name;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  bool zip64 = false;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
};

// The fields both headers of an entry hold, from the version needed to extract to the length of
// the extra fields.
void put_entry_fields(std::string& h, const Entry& e, const std::string& unicode_extra) {
  put16(h, e.zip64 ? version_zip64 : version_deflate);
  put16(h, 0);
  put16(h, method_deflated);
  put16(h, e.time);
  put16(h, e.date);
  put32(h, e.crc);
  put32(h, field32(e.compressed, e.zip64));
  put32(h, field32(e.size, e.zip64));
  put16(h, static_cast<std::uint16_t>(e.name.size()));
  put16(h, static_cast<std::uint16_t>((e.zip64 ? 20 : 0) + unicode_extra.size()));
}

// The name and the extra fields after a header.
std::string with_name_and_extras(std::string h, const Entry& e, const std::string& unicode_extra) {
  h += e.name;
  if (e.zip64) {
    put16(h, zip64_extra_id);
    put16(h, 16);
    put64(h, e.size);
    put64(h, e.compressed);
  }
  return h + unicode_extra;
}

std::string local_header(const Entry& e, const std::string& unicode_extra) {
  std::string h;
  put32(h, local_header_signature);
  put_entry_fields(h, e, unicode_extra);
  return with_name_and_extras(std::move(h), e, unicode_extra);
}

std::string central_header(const Entry& e, const std::string& unicode_extra) {
  std::string h;
  put32(h, central_header_signature);
  put16(h, e.zip64 ? version_zip64 : version_deflate);  // made by: MS-DOS attributes
  put_entry_fields(h, e, unicode_extra);
  put16(h, 0);  // comment
  put16(h, 0);  // disk
  put16(h, 0);  // internal attributes
  put32(h, 0);  // external attributes
  put32(h, 0);  // the local header is at the start
  return with_name_and_extras(std::move(h), e, unicode_extra);
}

std::string end_records(std::uint64_t directory_offset, std::uint64_t directory_size, bool forced) {
  std::string r;
  const bool zip64 = forced || directory_offset >= zip64_marker32;
  if (zip64) {
    put32(r, zip64_end_signature);
    put64(r, zip64_end_size - 12);
    put16(r, version_zip64);
    put16(r, version_zip64);
    put32(r, 0);
    put32(r, 0);
    put64(r, 1);
    put64(r, 1);
    put64(r, directory_size);
    put64(r, directory_offset);
    put32(r, zip64_locator_signature);
    put32(r, 0);
    put64(r, directory_offset + directory_size);
    put32(r, 1);
  }
  put32(r, end_signature);
  put16(r, 0);
  put16(r, 0);
  put16(r, 1);
  put16(r, 1);
  put32(r, static_cast<std::uint32_t>(directory_size));
  put32(r, field32(directory_offset, zip64));
  put16(r, 0);
  return r;
}

bool write(platform::File& out, std::string_view bytes) {
  return out.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

WriteResult write_single_file_archive(platform::FileSystem& files, const std::string& source,
                                      const std::string& archive_path, std::string_view entry_name,
                                      const platform::LocalTime& modified, Zip64 zip64,
                                      const DeflateLayout& layout) {
  const auto input = files.open(source, platform::OpenMode::read);
  const auto length = input ? input->size() : std::nullopt;
  if (!length) return WriteResult::source_unreadable;
  if (entry_name.empty() || entry_name.size() > 0xFFFF) return WriteResult::archive_failed;

  Entry entry;
  entry.name = entry_name;
  entry.time = dos_time(modified);
  entry.date = dos_date(modified);
  entry.zip64 = zip64 == Zip64::always || *length >= zip64_threshold;
  const std::string unicode_extra = unicode_path_extra(entry.name);

  platform::OutputFile output(files, archive_path);
  if (!output.ok()) return WriteResult::archive_failed;
  platform::File& out = output.file();
  const std::string header = local_header(entry, unicode_extra);
  if (!write(out, header)) return WriteResult::archive_failed;

  // The sizes and the CRC go into the header once the data are written.
  const auto deflated = deflate_in_blocks([&](std::span<std::uint8_t> buffer) { return input->read(buffer); },
                                          [&](std::span<const std::uint8_t> bytes) { return out.write(bytes); }, layout);
  if (const auto* failure = std::get_if<DeflateFailure>(&deflated)) {
    return *failure == DeflateFailure::read ? WriteResult::source_unreadable : WriteResult::archive_failed;
  }
  const auto& totals = std::get<DeflateTotals>(deflated);
  if (totals.size != static_cast<std::uint64_t>(*length) || input->size() != length) return WriteResult::source_changed;
  entry.size = totals.size;
  entry.compressed = totals.compressed;
  entry.crc = totals.crc;
  // Data that deflate grew past the 32-bit fields.
  if (!entry.zip64 && (entry.size >= zip64_marker32 || entry.compressed >= zip64_marker32)) {
    return WriteResult::archive_failed;
  }

  const std::uint64_t directory_offset = header.size() + entry.compressed;
  const std::string directory = central_header(entry, unicode_extra);
  if (!out.seek(0, platform::SeekFrom::begin) || !write(out, local_header(entry, unicode_extra)) ||
      !out.seek(static_cast<std::int64_t>(directory_offset), platform::SeekFrom::begin) || !write(out, directory) ||
      !write(out, end_records(directory_offset, directory.size(), zip64 == Zip64::always))) {
    return WriteResult::archive_failed;
  }
  return output.commit() ? WriteResult::ok : WriteResult::archive_failed;
}

}  // namespace quillet::zip
