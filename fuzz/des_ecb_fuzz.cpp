// Every DES engine this processor runs against libgcrypt's DES-ECB, both ways, on a key and a
// buffer of whole blocks taken from the input: a length of up to three AVX-512 batches and some,
// so that whole batches, threads and every tail length come up, filled from the input's bytes.
#include "check.h"
#include "crypto/cipher_handle.h"
#include "crypto/des_ecb.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <gcrypt.h>

#include <array>
#include <vector>

namespace crypto = quillet::crypto;
using quillet::fuzz::require;

namespace {

std::vector<std::uint8_t> gcrypt_ecb(const std::array<std::uint8_t, 8>& key, std::vector<std::uint8_t> data,
                                     bool decrypt) {
  crypto::CipherHandle des(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB);
  require(des.set_key(key), "libgcrypt takes every key");
  require(decrypt ? des.decrypt(data) : des.encrypt(data), "libgcrypt encrypts whole blocks");
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::array<std::uint8_t, 8> key{};
  for (auto& b : key) b = input.ConsumeIntegral<std::uint8_t>();
  const auto blocks = input.ConsumeIntegralInRange<std::size_t>(0, 3 * 512 + 100);
  const std::vector<std::uint8_t> pattern = input.ConsumeRemainingBytes<std::uint8_t>();
  // The input's bytes over and over, each round through them changed a little.
  std::vector<std::uint8_t> plain(8 * blocks);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const std::size_t turn = pattern.empty() ? i : i / pattern.size();
    plain[i] = static_cast<std::uint8_t>((pattern.empty() ? 0 : pattern[i % pattern.size()]) + 31 * turn);
  }

  const auto encrypted = gcrypt_ecb(key, plain, false);
  const auto decrypted = gcrypt_ecb(key, plain, true);
  for (const auto engine : crypto::available_des_engines()) {
    crypto::DesEcb des(key, engine);
    std::vector<std::uint8_t> buffer = plain;
    require(des.encrypt(buffer) && buffer == encrypted, "every engine encrypts as libgcrypt does");
    require(des.decrypt(buffer) && buffer == plain, "every engine decrypts its own output");
    buffer = plain;
    require(des.decrypt(buffer) && buffer == decrypted, "every engine decrypts as libgcrypt does");
  }
  return 0;
}
