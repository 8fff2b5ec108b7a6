// The strong format: a 120-byte header, then AES-256-GCM chunks of 2^e plain bytes, each followed
// by its 16-byte tag, the last one (marked in its nonce) holding 0 to 2^e - 1 bytes. The keys come
// from an Argon2id master key through HKDF-SHA-256: a key check in the header tells a wrong
// password, a MAC of the header and the header as every chunk's associated data tell damage.
//
// Header (integers little-endian):
//    0  8  magic 89 51 4C 54 0D 0A 1A 0A      64 16  key check
//    8  1  version 1                          80  8  first 8 bytes of SHA-256 over bytes 0..79
//    9  1  KDF 1 (Argon2id 0x13)              88 32  HMAC-SHA-256 under the MAC key over 0..87
//   10  1  AEAD 1 (AES-256-GCM chunks)
//   11  1  chunk size exponent e, 16..20
//   12 12  Argon2 memory (KiB), passes, lanes: u32 each
//   24 16  KDF salt (one per job and password)
//   40 16  file salt, 56 7 nonce prefix (per file), 63 1 reserved 0
#pragma once

#include "crypto/aes_gcm.h"
#include "crypto/argon2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillet::format::strong {

inline constexpr std::size_t header_size = 120;
inline constexpr std::size_t magic_size = 8;
inline constexpr std::array<std::uint8_t, magic_size> magic = {0x89, 'Q', 'L', 'T', '\r', '\n', 0x1A, '\n'};
inline constexpr int min_exponent = 16;
inline constexpr int max_exponent = 20;
// What this version writes: 1 MiB chunks; Argon2id over 64 MiB, 3 passes, 4 lanes.
inline constexpr int written_exponent = 20;
inline constexpr crypto::Argon2Cost written_cost{65536, 3, 4};
// What a header may ask for: more would let a hostile file stall or exhaust the machine.
inline constexpr crypto::Argon2Cost least_cost{8192, 1, 1};
inline constexpr crypto::Argon2Cost greatest_cost{1048576, 16, 16};
inline constexpr std::uint64_t max_chunks = std::uint64_t{1} << 32;

using Salt = std::array<std::uint8_t, 16>;
using NoncePrefix = std::array<std::uint8_t, 7>;
using KeyCheck = std::array<std::uint8_t, 16>;
using HeaderBytes = std::array<std::uint8_t, header_size>;

struct Header {
  int exponent = written_exponent;
  crypto::Argon2Cost cost = written_cost;
  Salt kdf_salt{};
  Salt file_salt{};
  NoncePrefix nonce_prefix{};
  KeyCheck key_check{};
};

struct FileKeys {
  crypto::Key256 aes;
  crypto::Key256 mac;
};

// Whether bytes (the start of a file) begin with the magic.
[[nodiscard]] bool starts_with_magic(std::span<const std::uint8_t> bytes);

// The header's fields when its version, algorithms, exponent and checksum are right and its cost
// is within bounds; nullopt for a damaged header (or one of a newer version). The MAC is checked
// apart, with the keys of the password.
[[nodiscard]] std::optional<Header> parse_header(std::span<const std::uint8_t, header_size> bytes);

// The header bytes of the fields, with checksum and MAC; nullopt when libgcrypt failed.
[[nodiscard]] std::optional<HeaderBytes> build_header(const Header& header, const crypto::Key256& mac_key);

[[nodiscard]] bool header_mac_ok(std::span<const std::uint8_t, header_size> bytes, const crypto::Key256& mac_key);

// From the master key (Argon2id of the password under the KDF salt); nullopt when libgcrypt failed.
[[nodiscard]] std::optional<KeyCheck> key_check(const crypto::Key256& master, const Salt& kdf_salt);
[[nodiscard]] std::optional<FileKeys> file_keys(const crypto::Key256& master, const Salt& file_salt);

// The chunks of a plain length: every chunk but the last is full, the last holds what is left
// (nothing when the length is a multiple of the chunk size).
struct ChunkPlan {
  std::uint64_t chunks;      // 1 at least
  std::uint64_t last_plain;  // plain bytes of the last chunk
};
[[nodiscard]] ChunkPlan plan_for_plain(std::uint64_t plain_length, int exponent);
// The plan of a stored file of that size; nullopt when no encryption gives that size.
[[nodiscard]] std::optional<ChunkPlan> plan_for_stored(std::uint64_t stored_size, int exponent);

// Seals and opens the chunks of one file or text, in place, each under its own nonce, with the
// header as associated data.
class ChunkCipher {
public:
  ChunkCipher(const HeaderBytes& header, const Header& fields, const FileKeys& keys);
  [[nodiscard]] bool ok() const { return gcm_.ok(); }
  [[nodiscard]] bool seal(std::uint64_t index, bool last, std::span<std::uint8_t> data,
                          std::span<std::uint8_t, crypto::gcm_tag_size> tag);
  // False when the chunk is not the one sealed at that index and place (or libgcrypt failed).
  [[nodiscard]] bool open(std::uint64_t index, bool last, std::span<std::uint8_t> data,
                          std::span<const std::uint8_t, crypto::gcm_tag_size> tag);

private:
  [[nodiscard]] std::array<std::uint8_t, crypto::gcm_nonce_size> nonce(std::uint64_t index, bool last) const;
  HeaderBytes header_;
  NoncePrefix prefix_;
  crypto::AesGcm gcm_;
};

}  // namespace quillet::format::strong
