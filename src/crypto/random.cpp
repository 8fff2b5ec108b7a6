/*
 * Fills a caller's buffer with strong random bytes from libgcrypt.
 */
#include "crypto/random.h"

#include "crypto/cipher_handle.h"

#include <gcrypt.h>

namespace quillet::crypto {

void random_bytes(std::span<std::uint8_t> out) {
  ensure_gcrypt_ready();
  gcry_randomize(out.data(), out.size(), GCRY_STRONG_RANDOM);
}

}  // namespace quillet::crypto
