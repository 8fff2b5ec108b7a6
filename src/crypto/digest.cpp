/*
 * Hashes with libgcrypt: MD5 as lowercase hex, in one call or fed piece by piece through
 * Md5Accumulator, and SHA-1 and SHA-256 as raw bytes. Each entry point makes sure libgcrypt is
 * initialised first.
 */
#include "crypto/digest.h"

#include "crypto/bytes.h"
#include "crypto/cipher_handle.h"
#include "crypto/hex.h"

#include <gcrypt.h>

namespace quillet::crypto {

std::string md5_hex(std::string_view data) {
  ensure_gcrypt_ready();
  std::array<std::uint8_t, 16> digest{};
  // The one-shot call writes the algorithm's full digest length, 16 bytes for MD5, into digest.
  gcry_md_hash_buffer(GCRY_MD_MD5, digest.data(), data.data(), data.size());
  return hex_encode(char_view(digest), HexCase::lower);
}

void Md5Accumulator::Close::operator()(gcry_md_handle* handle) const { gcry_md_close(handle); }

Md5Accumulator::Md5Accumulator() {
  ensure_gcrypt_ready();
  gcry_md_hd_t md = nullptr;
  // If opening fails the handle stays null: update() then ignores its data and finish_hex()
  // returns an empty string.
  if (gcry_md_open(&md, GCRY_MD_MD5, 0) == 0) handle_.reset(md);
}

Md5Accumulator::~Md5Accumulator() = default;

void Md5Accumulator::update(std::span<const std::uint8_t> data) {
  if (handle_) gcry_md_write(handle_.get(), data.data(), data.size());
}

std::string Md5Accumulator::finish_hex() {
  if (!handle_) return {};
  // A null result from gcry_md_read gives an empty string rather than a hex digest.
  const unsigned char* digest = gcry_md_read(handle_.get(), GCRY_MD_MD5);
  return digest ? hex_encode({reinterpret_cast<const char*>(digest), 16}, HexCase::lower) : std::string();
}

std::array<std::uint8_t, 20> sha1_digest(std::string_view data) {
  ensure_gcrypt_ready();
  std::array<std::uint8_t, 20> digest{};
  gcry_md_hash_buffer(GCRY_MD_SHA1, digest.data(), data.data(), data.size());
  return digest;
}

std::array<std::uint8_t, 32> sha256_digest(std::span<const std::uint8_t> data) {
  ensure_gcrypt_ready();
  std::array<std::uint8_t, 32> digest{};
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace quillet::crypto
