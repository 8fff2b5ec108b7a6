// open_text on arbitrary texts: as they come, and with the password's verifier and a tail
// attached so that the body reaches the decryption. Both forms encrypt then decrypt to the text
// up to its first zero byte.
#include "check.h"
#include "format/text_cipher.h"
#include "crypto/bytes.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace format = quillet::format;
namespace crypto = quillet::crypto;
using quillet::fuzz::require;

namespace {

const std::string& key_seed() {
  static const std::string seed = crypto::default_key_texts().key_seed;
  return seed;
}

void check_round_trips(const std::string& plain, const std::string& password) {
  const std::string_view expected = crypto::text_of(plain);
  for (const auto cipher : {format::TextCipher::aes, format::TextCipher::blowfish}) {
    const std::string text = format::encrypt_text(plain, password, cipher, key_seed());
    require(format::open_text(text, password, key_seed()) == expected, "current form round trip");
  }
  for (const int key_size : {128, 192, 256}) {
    const std::string text = format::encrypt_text_legacy(plain, password, key_size, key_seed());
    require(format::open_text(text, password, key_seed()) == expected, "older form round trip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int mode = input.ConsumeIntegralInRange(0, 2);
  const std::string password = input.ConsumeRandomLengthString(16);
  if (mode == 2) {
    check_round_trips(input.ConsumeRemainingBytesAsString(), password);
    return 0;
  }

  std::string text;
  if (mode == 1) {
    // "|" and three characters; the last names a "|" that is the second byte of a character.
    const std::string tail = input.PickValueInArray({"|AES", "|BLF", "|128", "|192", "|256", "|064", "|\xB0|2"});
    const std::string body = input.ConsumeRemainingBytesAsString();
    text = body + crypto::key_verifier(crypto::derive_key_text(password, key_seed())) + tail;
  } else {
    text = input.ConsumeRemainingBytesAsString();
  }
  const auto plain = format::open_text(text, password, key_seed());
  require(!plain || plain->find('\0') == std::string::npos, "a decrypted text holds no zero byte");
  require(mode == 0 || plain.has_value(), "the password's verifier is accepted");
  return 0;
}
