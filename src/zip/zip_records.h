// The records of the zip archive format that the reader and the writer share: signatures, fixed
// sizes, the markers of zip64 fields, and little-endian fields in byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::zip {

inline constexpr std::uint32_t local_header_signature = 0x04034b50;
inline constexpr std::uint32_t central_header_signature = 0x02014b50;
inline constexpr std::uint32_t end_signature = 0x06054b50;
inline constexpr std::uint32_t zip64_end_signature = 0x06064b50;
inline constexpr std::uint32_t zip64_locator_signature = 0x07064b50;

inline constexpr std::size_t local_header_size = 30;
inline constexpr std::size_t central_header_size = 46;
inline constexpr std::size_t end_size = 22;
inline constexpr std::size_t zip64_end_size = 56;
inline constexpr std::size_t zip64_locator_size = 20;
inline constexpr std::size_t max_comment_size = 0xFFFF;

inline constexpr std::uint16_t zip64_extra_id = 0x0001;
inline constexpr std::uint16_t unicode_path_extra_id = 0x7075;  // Info-ZIP: the name in UTF-8

inline constexpr std::uint16_t method_stored = 0;
inline constexpr std::uint16_t method_deflated = 8;

inline constexpr std::uint16_t flag_encrypted = 0x0001;
inline constexpr std::uint16_t flag_utf8_name = 0x0800;

inline constexpr std::uint16_t version_deflate = 20;  // version needed: deflate
inline constexpr std::uint16_t version_zip64 = 45;    // version needed: zip64 fields

// A 32-bit or 16-bit field holding all ones means that the value is in the zip64 records.
inline constexpr std::uint32_t zip64_marker32 = 0xFFFFFFFF;
inline constexpr std::uint16_t zip64_marker16 = 0xFFFF;

inline void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Fields at a position of a record; the caller has made sure the bytes are there.
inline std::uint16_t get16(std::string_view in, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(in[at]) |
                                    (static_cast<unsigned char>(in[at + 1]) << 8));
}
inline std::uint32_t get32(std::string_view in, std::size_t at) {
  return get16(in, at) | (static_cast<std::uint32_t>(get16(in, at + 2)) << 16);
}
inline std::uint64_t get64(std::string_view in, std::size_t at) {
  return get32(in, at) | (static_cast<std::uint64_t>(get32(in, at + 4)) << 32);
}

}  // namespace quillet::zip
