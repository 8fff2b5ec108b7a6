// cfb_b64_decrypt on arbitrary text under an arbitrary key text and cipher number; encrypt then
// decrypt gives any bytes back.
#include "check.h"
#include "crypto/base64.h"
#include "crypto/cfb_b64.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace crypto = quillet::crypto;
using quillet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int cipher = input.PickValueInArray({crypto::cipher_aes, crypto::cipher_blowfish, 0, 2});
  const std::string key = input.ConsumeRandomLengthString(40);
  const std::string text = input.ConsumeRemainingBytesAsString();
  const bool known_cipher = cipher == crypto::cipher_aes || cipher == crypto::cipher_blowfish;

  const std::string plain = crypto::cfb_b64_decrypt(text, key, cipher);
  if (!plain.empty()) {
    // CFB keeps lengths, so encrypting the result again gives the ciphertext that was read.
    require(known_cipher, "an unknown cipher decrypts nothing");
    const auto ciphertext = crypto::base64_decode(text);
    require(ciphertext && crypto::base64_encode(*ciphertext) == crypto::cfb_b64_encrypt(plain, key, cipher),
            "encrypt(decrypt(c)) == c");
  }

  const std::string sealed = crypto::cfb_b64_encrypt(text, key, cipher);
  require(sealed.empty() == (text.empty() || !known_cipher), "any non-empty data encrypts under a known cipher");
  require(crypto::cfb_b64_decrypt(sealed, key, cipher) == (known_cipher ? text : ""), "decrypt(encrypt(d)) == d");
  return 0;
}
