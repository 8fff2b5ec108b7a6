// The encrypted file format (.nef and .nez files): no header, a run of des_seal chunks, then a
// 34-byte trailer of the verifier (32 lowercase hexadecimal digits) and the chunk count (two
// decimal digits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::format {

inline constexpr std::int64_t chunk_size = 20'971'520;         // plain bytes of every chunk but the last
inline constexpr std::int64_t sealed_chunk_size = 20'971'528;  // a full chunk after des_seal
inline constexpr std::int64_t verifier_size = 32;
inline constexpr std::int64_t count_size = 2;
inline constexpr std::int64_t trailer_size = verifier_size + count_size;
inline constexpr int max_chunk_count = 99;
inline constexpr std::int64_t max_plain_size = max_chunk_count * chunk_size;

// The number of chunks for a plain file of this length (0 for an empty file); nullopt when it
// would take more than 99.
[[nodiscard]] std::optional<int> chunk_count_for(std::int64_t plain_length);

// The trailer for a verifier and a chunk count of 0 to 99.
[[nodiscard]] std::string make_trailer(std::string_view verifier, int count);

struct Trailer {
  std::string verifier;  // the 32 bytes as stored
  int count = 0;         // the two digits of the last two bytes
};
// Reads a trailer from its 34 bytes: 32 hexadecimal digits (in either case; only lowercase ones
// can match a verifier) and two decimal digits. nullopt for anything else, which no encrypted
// file ends with: the file is damaged or not an encrypted file.
[[nodiscard]] std::optional<Trailer> parse_trailer(std::string_view bytes);

}  // namespace quillet::format
