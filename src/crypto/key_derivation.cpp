/*
 * Turns a password and a key seed into a key text and its MD5 check value.
 */
#include "crypto/key_derivation.h"

#include "crypto/bytes.h"
#include "crypto/des_seal.h"
#include "crypto/digest.h"

namespace quillet::crypto {

std::string derive_key_text(std::string_view password, std::string_view key_seed) {
  // MD5 is applied twice, the second time over the first result's hex text.
  const std::string sealed = des_seal(key_seed, md5_hex(md5_hex(password)));
  return std::string(text_of(sealed));
}

std::string key_verifier(std::string_view key_text) { return md5_hex(key_text); }

}  // namespace quillet::crypto
