/*
 * Computes HMAC-SHA-256 with a libgcrypt HMAC context and builds HKDF on it. The extract step
 * hashes the input keying material under the salt into a pseudorandom key. The expand step then
 * chains HMAC blocks keyed by that key until length bytes are gathered.
 */
#include "crypto/hkdf.h"

#include "crypto/bytes.h"
#include "crypto/cipher_handle.h"

#include <gcrypt.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace quillet::crypto {
namespace {

// Closes the context on every return path of hmac, including a failed setkey.
struct MdClose {
  void operator()(gcry_md_hd_t handle) const { gcry_md_close(handle); }
};

// HMAC-SHA-256 of the pieces one after another.
std::optional<Sha256> hmac(std::span<const std::uint8_t> key, std::initializer_list<std::span<const std::uint8_t>> pieces) {
  ensure_gcrypt_ready();
  gcry_md_hd_t opened = nullptr;
  if (gcry_md_open(&opened, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC) != 0) return std::nullopt;
  const std::unique_ptr<gcry_md_handle, MdClose> handle(opened);
  if (gcry_md_setkey(handle.get(), key.data(), key.size()) != 0) return std::nullopt;
  for (const auto piece : pieces) gcry_md_write(handle.get(), piece.data(), piece.size());
  const unsigned char* digest = gcry_md_read(handle.get(), GCRY_MD_SHA256);
  if (!digest) return std::nullopt;
  Sha256 out{};
  // The digest buffer belongs to the context, so it is copied out before the handle closes.
  std::copy_n(digest, out.size(), out.begin());
  return out;
}

}  // namespace

std::optional<Sha256> hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  return hmac(key, {data});
}

std::optional<std::vector<std::uint8_t>> hkdf_sha256(std::span<const std::uint8_t> ikm,
                                                     std::span<const std::uint8_t> salt, std::string_view info,
                                                     std::size_t length) {
  constexpr std::size_t hash_size = std::tuple_size_v<Sha256>;
  // The counter is a single byte, so output is capped at 255 blocks, 8160 bytes.
  if (length > 255 * hash_size) return std::nullopt;
  // An absent salt is a string of hash_size zeros.
  const Sha256 zeros{};
  const auto prk = hmac(salt.empty() ? std::span<const std::uint8_t>(zeros) : salt, {ikm});
  if (!prk) return std::nullopt;
  std::vector<std::uint8_t> okm;
  okm.reserve(length);
  std::span<const std::uint8_t> previous;
  Sha256 block{};
  // Block n is HMAC(prk, block n-1 | info | n), where block 0 is empty. For a length of 40, the
  // loop takes block 1 whole and 8 bytes of block 2. A length of 0 skips the loop but still runs
  // the extract step.
  for (std::uint8_t counter = 1; okm.size() < length; ++counter) {
    const std::uint8_t index[] = {counter};
    const auto next = hmac(*prk, {previous, byte_span(info), index});
    if (!next) return std::nullopt;
    block = *next;
    // previous views block, which the next pass reads before overwriting it.
    previous = block;
    okm.insert(okm.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(std::min(hash_size, length - okm.size())));
  }
  return okm;
}

}  // namespace quillet::crypto
