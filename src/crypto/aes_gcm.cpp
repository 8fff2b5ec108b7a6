/*
 * Wraps a libgcrypt AES-256 GCM handle. seal and open each restart it with a fresh nonce, then
 * feed the associated data, and only then process the data in place. One key can therefore serve
 * many pieces.
 */
#include "crypto/aes_gcm.h"

#include <gcrypt.h>

namespace quillet::crypto {

AesGcm::AesGcm(std::span<const std::uint8_t, gcm_key_size> key) : cipher_(GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM) {
  (void)cipher_.set_key(key);  // a key that cannot be set leaves ok() false
}

bool AesGcm::start(std::span<const std::uint8_t, gcm_nonce_size> nonce, std::span<const std::uint8_t> associated) {
  // GCM needs the nonce and then all associated data before any data, so this order has to stay.
  return cipher_.set_iv(nonce) && cipher_.authenticate(associated);
}

bool AesGcm::seal(std::span<const std::uint8_t, gcm_nonce_size> nonce, std::span<const std::uint8_t> associated,
                  std::span<std::uint8_t> data, std::span<std::uint8_t, gcm_tag_size> tag) {
  // The short-circuit means a tag is only taken after the encryption succeeded.
  return start(nonce, associated) && cipher_.encrypt(data) && cipher_.tag(tag);
}

bool AesGcm::open(std::span<const std::uint8_t, gcm_nonce_size> nonce, std::span<const std::uint8_t> associated,
                  std::span<std::uint8_t> data, std::span<const std::uint8_t, gcm_tag_size> tag) {
  // The tag is checked after decrypting in place, so a failed check leaves the data decrypted but
  // not to be used.
  return start(nonce, associated) && cipher_.decrypt(data) && cipher_.check_tag(tag);
}

}  // namespace quillet::crypto
