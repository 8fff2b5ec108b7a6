/*
 * Lays out and checks the strong format's 120-byte header, and derives its keys and chunk nonces.
 * parse_header checks the fixed fields, the checksum and the cost bounds, but not the MAC.
 * header_mac_ok checks the MAC once file_keys has given the MAC key; key_check and file_keys both
 * draw by HKDF from the Argon2id master key. The two plan functions relate plain lengths to stored
 * sizes, and ChunkCipher seals or opens each chunk with the whole header bound in as associated
 * data.
 */
#include "format/strong_format.h"

#include "crypto/bytes.h"
#include "crypto/digest.h"
#include "crypto/hkdf.h"

#include <algorithm>

namespace quillet::format::strong {
namespace {

constexpr std::uint8_t version = 1;
constexpr std::uint8_t kdf_argon2id = 1;
constexpr std::uint8_t aead_aes_gcm_chunks = 1;
constexpr std::size_t checksum_at = 80;
constexpr std::size_t checksum_size = 8;
constexpr std::size_t mac_at = 88;
constexpr std::size_t tag_size = crypto::gcm_tag_size;
constexpr std::string_view key_check_info = "quillet strong v1 key check";
constexpr std::string_view file_keys_info = "quillet strong v1 file keys";

void put_u32(std::span<std::uint8_t> at, std::uint32_t value) {
  // Little-endian: 65536 is written as 00 00 01 00.
  for (std::size_t i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32(std::span<const std::uint8_t> at) {
  std::uint32_t value = 0;
  // Reads bytes 3 down to 0, so the first byte ends up least significant, the inverse of put_u32.
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | at[i];
  return value;
}

template <std::size_t N>
std::array<std::uint8_t, N> take(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::array<std::uint8_t, N> out{};
  // Copies N bytes from offset at; at + N must lie within bytes.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
  return out;
}

bool within(std::uint32_t value, std::uint32_t least, std::uint32_t greatest) {
  return value >= least && value <= greatest;
}

// Equal without an early exit, so the time taken tells nothing of where two keys differ.
bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

std::array<std::uint8_t, checksum_size> checksum(std::span<const std::uint8_t, header_size> bytes) {
  // Covers bytes 0 to 79, so the checksum at 80 and the MAC at 88 stay outside what it sums.
  return take<checksum_size>(crypto::sha256_digest(bytes.first(checksum_at)), 0);
}

}  // namespace

bool starts_with_magic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= magic_size && std::ranges::equal(bytes.first(magic_size), magic);
}

std::optional<Header> parse_header(std::span<const std::uint8_t, header_size> bytes) {
  // The fixed fields are checked before the checksum, so a file of another kind or version fails
  // on its first bytes; byte 63 must be the reserved 0.
  if (!starts_with_magic(bytes) || bytes[8] != version || bytes[9] != kdf_argon2id ||
      bytes[10] != aead_aes_gcm_chunks || bytes[11] < min_exponent || bytes[11] > max_exponent || bytes[63] != 0) {
    return std::nullopt;
  }
  if (!std::ranges::equal(checksum(bytes), bytes.subspan(checksum_at, checksum_size))) return std::nullopt;
  Header header;
  header.exponent = bytes[11];
  header.cost = {get_u32(bytes.subspan(12)), get_u32(bytes.subspan(16)), get_u32(bytes.subspan(20))};
  // Each of the three costs must lie within its bounds, both ends included; a memory cost of
  // 1,048,577 KiB fails.
  if (!within(header.cost.memory_kib, least_cost.memory_kib, greatest_cost.memory_kib) ||
      !within(header.cost.passes, least_cost.passes, greatest_cost.passes) ||
      !within(header.cost.lanes, least_cost.lanes, greatest_cost.lanes)) {
    return std::nullopt;
  }
  header.kdf_salt = take<16>(bytes, 24);
  header.file_salt = take<16>(bytes, 40);
  header.nonce_prefix = take<7>(bytes, 56);
  header.key_check = take<16>(bytes, 64);
  return header;
}

std::optional<HeaderBytes> build_header(const Header& header, const crypto::Key256& mac_key) {
  HeaderBytes bytes{};
  std::ranges::copy(magic, bytes.begin());
  bytes[8] = version;
  bytes[9] = kdf_argon2id;
  bytes[10] = aead_aes_gcm_chunks;
  bytes[11] = static_cast<std::uint8_t>(header.exponent);
  const std::span<std::uint8_t> all(bytes);
  put_u32(all.subspan(12), header.cost.memory_kib);
  put_u32(all.subspan(16), header.cost.passes);
  put_u32(all.subspan(20), header.cost.lanes);
  std::ranges::copy(header.kdf_salt, bytes.begin() + 24);
  std::ranges::copy(header.file_salt, bytes.begin() + 40);
  std::ranges::copy(header.nonce_prefix, bytes.begin() + 56);
  std::ranges::copy(header.key_check, bytes.begin() + 64);
  // The checksum goes in before the MAC is computed, because the MAC covers bytes 0 to 87,
  // checksum included.
  std::ranges::copy(checksum(bytes), bytes.begin() + checksum_at);
  const auto mac = crypto::hmac_sha256(mac_key, all.first(mac_at));
  if (!mac) return std::nullopt;
  std::ranges::copy(*mac, bytes.begin() + mac_at);
  return bytes;
}

bool header_mac_ok(std::span<const std::uint8_t, header_size> bytes, const crypto::Key256& mac_key) {
  const auto mac = crypto::hmac_sha256(mac_key, bytes.first(mac_at));
  return mac && same_bytes(*mac, bytes.subspan(mac_at));
}

std::optional<KeyCheck> key_check(const crypto::Key256& master, const Salt& kdf_salt) {
  const auto okm = crypto::hkdf_sha256(master, kdf_salt, key_check_info, std::tuple_size_v<KeyCheck>);
  if (!okm) return std::nullopt;
  return take<16>(*okm, 0);
}

std::optional<FileKeys> file_keys(const crypto::Key256& master, const Salt& file_salt) {
  // Draws 64 bytes under a label other than the key check's and splits them into the AES key (the
  // first 32) and the MAC key (the last 32).
  const auto okm = crypto::hkdf_sha256(master, file_salt, file_keys_info, 64);
  if (!okm) return std::nullopt;
  return FileKeys{take<32>(*okm, 0), take<32>(*okm, 32)};
}

ChunkPlan plan_for_plain(std::uint64_t plain_length, int exponent) {
  // There is always one chunk more than the full ones. With exponent 20, 2,097,152 bytes give 3
  // chunks, the last one empty, and 0 bytes give a single empty chunk. So a last chunk always
  // exists to carry the last flag.
  return {(plain_length >> exponent) + 1, plain_length & ((std::uint64_t{1} << exponent) - 1)};
}

std::optional<ChunkPlan> plan_for_stored(std::uint64_t stored_size, int exponent) {
  const std::uint64_t chunk = std::uint64_t{1} << exponent;
  if (stored_size < header_size + tag_size) return std::nullopt;
  const std::uint64_t body = stored_size - header_size - tag_size;  // without the last chunk's tag
  const std::uint64_t full = body / (chunk + tag_size);
  const std::uint64_t last_plain = body % (chunk + tag_size);
  // A remainder of a whole chunk or more cannot come from a last chunk, which holds at most 2^e -
  // 1 bytes. For exponent 16, 65,788 bytes leave a body of 65,652: one full chunk of 65,552 bytes
  // and a last chunk of 100.
  if (last_plain >= chunk || full + 1 > max_chunks) return std::nullopt;
  return ChunkPlan{full + 1, last_plain};
}

ChunkCipher::ChunkCipher(const HeaderBytes& header, const Header& fields, const FileKeys& keys)
    : header_(header), prefix_(fields.nonce_prefix), gcm_(keys.aes) {}

std::array<std::uint8_t, crypto::gcm_nonce_size> ChunkCipher::nonce(std::uint64_t index, bool last) const {
  std::array<std::uint8_t, crypto::gcm_nonce_size> nonce{};
  std::ranges::copy(prefix_, nonce.begin());
  // Bytes 7 to 10 hold the index big-endian. seal and open accept only indices below 2^32, which
  // these four bytes hold whole, so each index gets its own nonce.
  for (std::size_t i = 0; i < 4; ++i) nonce[7 + i] = static_cast<std::uint8_t>(index >> (8 * (3 - i)));
  // The flag makes a chunk sealed as not last fail to open as last, so a body cut off at a chunk
  // boundary does not authenticate.
  nonce[11] = last ? 1 : 0;
  return nonce;
}

bool ChunkCipher::seal(std::uint64_t index, bool last, std::span<std::uint8_t> data,
                       std::span<std::uint8_t, crypto::gcm_tag_size> tag) {
  return index < max_chunks && gcm_.seal(nonce(index, last), header_, data, tag);
}

bool ChunkCipher::open(std::uint64_t index, bool last, std::span<std::uint8_t> data,
                       std::span<const std::uint8_t, crypto::gcm_tag_size> tag) {
  return index < max_chunks && gcm_.open(nonce(index, last), header_, data, tag);
}

}  // namespace quillet::format::strong
