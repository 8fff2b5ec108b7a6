// Zip archives written field by field, so that every field can lie: deflated entries whose records
// may claim another CRC or another size than their data have.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::test_support {

struct ZipEntry {
  std::string name;  // as stored; one ending in "/" is a folder
  std::string data;
  std::uint32_t crc_change = 0;            // XORed into the stored CRC
  std::optional<std::uint64_t> size = {};  // a size to claim instead of the true one
};

namespace zip_fixture_detail {

inline void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
inline void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

inline std::string deflated(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace zip_fixture_detail

// The archive of entries, each deflated; a claimed size of 2^32 - 1 or more goes into a zip64 field.
inline std::string zip_archive(const std::vector<ZipEntry>& entries) {
  using namespace zip_fixture_detail;
  std::string out;
  std::string directory;
  for (const ZipEntry& e : entries) {
    const std::string packed = deflated(e.data);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))) ^
        e.crc_change;
    const std::uint64_t size = e.size.value_or(e.data.size());
    const bool zip64 = size >= 0xFFFFFFFF;
    std::string extra;
    if (zip64) {
      put16(extra, 1);
      put16(extra, 8);
      put64(extra, size);
    }
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto fields = [&](std::string& record) {
      put16(record, zip64 ? 45 : 20);  // version needed
      put16(record, 0);                // flags
      put16(record, 8);                // deflated
      put16(record, 0);                // time
      put16(record, 0x4D7C);           // date: 2018-11-28
      put32(record, crc);
      put32(record, static_cast<std::uint32_t>(packed.size()));
      put32(record, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(size));
      put16(record, static_cast<std::uint32_t>(e.name.size()));
      put16(record, static_cast<std::uint32_t>(extra.size()));
    };
    put32(out, 0x04034b50);
    fields(out);
    out += e.name + extra + packed;

    put32(directory, 0x02014b50);
    put16(directory, 20);  // version made by
    fields(directory);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += e.name + extra;
  }
  const auto directory_at = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_at);
  put16(out, 0);
  return out;
}

}  // namespace quillet::test_support
