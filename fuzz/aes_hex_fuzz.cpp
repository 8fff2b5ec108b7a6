// hex_decode and aes_hex_decrypt on arbitrary text under an arbitrary key text and key size;
// encrypt then decrypt gives the text back up to its first zero byte.
#include "check.h"
#include "crypto/aes_hex.h"
#include "crypto/bytes.h"
#include "crypto/hex.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>

namespace crypto = quillet::crypto;
using quillet::fuzz::require;

// The key size comes from both valid AES sizes and the invalid 0, 64 and 512, so that both
// branches of every check below come up; the key text is 0 to 40 bytes and the rest of the input
// is the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int key_size = input.PickValueInArray({128, 192, 256, 0, 64, 512});
  const std::string key = input.ConsumeRandomLengthString(40);
  const std::string text = input.ConsumeRemainingBytesAsString();
  const bool valid_size = key_size == 128 || key_size == 192 || key_size == 256;

  if (const auto bytes = crypto::hex_decode(text)) {
    // Odd lengths are accepted too, for example 3 digits give (3 + 1) / 2 = 2 bytes.
    require(bytes->size() == (text.size() + 1) / 2, "one byte per two hexadecimal digits");
    // Only even lengths are compared with their re-encoding, upper-cased so that lower-case input
    // digits match hex_encode's upper case.
    if (text.size() % 2 == 0) {
      std::string upper = text;
      std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
      require(crypto::hex_encode(*bytes, crypto::HexCase::upper) == upper, "hex_encode(hex_decode(t)) == t");
    }
  }

  // Decrypting arbitrary text may fail, but under an invalid key size it must give nothing.
  const std::string plain = crypto::aes_hex_decrypt(text, key, key_size);
  require(valid_size || plain.empty(), "a bad key size decrypts nothing");
  require(plain.find('\0') == std::string::npos, "a decrypted text holds no zero byte");

  const std::string sealed = crypto::aes_hex_encrypt(text, key, key_size);
  require(valid_size != sealed.empty(), "every text encrypts under a valid key size");
  // Under an invalid key size the sealed text is empty and its decryption must be empty too.
  require(crypto::aes_hex_decrypt(sealed, key, key_size) == (valid_size ? crypto::text_of(text) : ""),
          "decrypt(encrypt(t)) == t");
  return 0;
}
