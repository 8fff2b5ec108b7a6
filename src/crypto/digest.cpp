#include "crypto/digest.h"

#include "crypto/bytes.h"
#include "crypto/cipher_handle.h"
#include "crypto/hex.h"

#include <gcrypt.h>

namespace quillet::crypto {

std::string md5_hex(std::string_view data) {
  ensure_gcrypt_ready();
  std::array<std::uint8_t, 16> digest{};
  gcry_md_hash_buffer(GCRY_MD_MD5, digest.data(), data.data(), data.size());
  return hex_encode(char_view(digest), HexCase::lower);
}

std::array<std::uint8_t, 20> sha1_digest(std::string_view data) {
  ensure_gcrypt_ready();
  std::array<std::uint8_t, 20> digest{};
  gcry_md_hash_buffer(GCRY_MD_SHA1, digest.data(), data.data(), data.size());
  return digest;
}

}  // namespace quillet::crypto
