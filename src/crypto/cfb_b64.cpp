/*
 * Implements the current text cipher. The key is the SHA-1 of the key text, cut or zero-extended
 * to the cipher's key size. The IV comes from an ECB handle encrypting a zero block. A second
 * handle in CFB-8 mode then encrypts or decrypts the bytes, which are carried as base64.
 */
#include "crypto/cfb_b64.h"

#include "crypto/base64.h"
#include "crypto/bytes.h"
#include "crypto/cipher_handle.h"
#include "crypto/digest.h"

#include <gcrypt.h>

#include <array>
#include <cstdint>
#include <optional>

namespace quillet::crypto {
namespace {

// A CFB-8 handle keyed and started as the text cipher needs it; nullopt for an unknown cipher.
std::optional<CipherHandle> cfb8(std::string_view key_text, int cipher) {
  int algorithm = 0;
  std::size_t block = 0;
  std::size_t key_size = 0;
  if (cipher == cipher_blowfish) {
    // The commas set all three values in one statement.
    algorithm = GCRY_CIPHER_BLOWFISH, block = 8, key_size = 20;
  } else if (cipher == cipher_aes) {
    algorithm = GCRY_CIPHER_AES192, block = 16, key_size = 24;
  } else {
    return std::nullopt;
  }
  std::array<std::uint8_t, 24> key{};
  // SHA-1 gives 20 bytes. Blowfish takes all 20, and AES-192 takes 24, the last 4 left zero by the
  // array.
  const auto digest = sha1_digest(key_text);
  std::copy(digest.begin(), digest.end(), key.begin());
  const auto key_bytes = std::span<const std::uint8_t>(key).first(key_size);

  std::array<std::uint8_t, 16> iv{};
  CipherHandle ecb(algorithm, GCRY_CIPHER_MODE_ECB);
  // The IV starts as zero bytes of the cipher's block length and is replaced in place by their ECB
  // encryption.
  if (!ecb.set_key(key_bytes) || !ecb.encrypt(std::span(iv).first(block))) return std::nullopt;

  // A second handle is needed because the mode is fixed when a handle is opened.
  CipherHandle cfb(algorithm, GCRY_CIPHER_MODE_CFB8);
  if (!cfb.set_key(key_bytes) || !cfb.set_iv(std::span(iv).first(block))) return std::nullopt;
  return cfb;
}

}  // namespace

std::string cfb_b64_encrypt(std::string_view data, std::string_view key_text, int cipher) {
  // Empty data returns empty before any key work, so it never fails.
  if (data.empty()) return {};
  auto cfb = cfb8(key_text, cipher);
  std::string bytes(data);
  // CFB-8 keeps the length, so 5 data bytes become 5 bytes and then 8 base64 characters.
  if (!cfb || !cfb->encrypt(byte_span(bytes))) return {};
  return base64_encode(bytes);
}

std::string cfb_b64_decrypt(std::string_view base64_text, std::string_view key_text, int cipher) {
  if (base64_text.empty()) return {};
  auto cfb = cfb8(key_text, cipher);
  auto bytes = base64_decode(base64_text);
  if (!cfb || !bytes || !cfb->decrypt(byte_span(*bytes))) return {};
  return std::move(*bytes);
}

}  // namespace quillet::crypto
