/*
 * Implements the older text cipher. It builds a handle keyed from the key text, prefixes the text
 * with its 8-byte length, and encrypts only the zero-filled blocks after that prefix. The result
 * is uppercase hex. Decryption undoes the hex and the blocks, then takes the text up to its first
 * zero byte.
 */
#include "crypto/aes_hex.h"

#include "crypto/bytes.h"
#include "crypto/cipher_handle.h"
#include "crypto/hex.h"

#include <gcrypt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace quillet::crypto {
namespace {

constexpr std::size_t length_prefix = 8;
constexpr std::size_t aes_block = 16;

// For key_size 192, key_bytes is 24. A 10-byte key text fills the first 10 bytes and the other 14
// stay zero, and a longer key text is cut at 24.
std::optional<CipherHandle> aes_ecb(std::string_view key_text, int key_size) {
  int algorithm = 0;
  switch (key_size) {
    case 128: algorithm = GCRY_CIPHER_AES128; break;
    case 192: algorithm = GCRY_CIPHER_AES192; break;
    case 256: algorithm = GCRY_CIPHER_AES256; break;
    default: return std::nullopt;
  }
  std::array<std::uint8_t, 32> key{};
  const std::size_t key_bytes = static_cast<std::size_t>(key_size) / 8;
  std::memcpy(key.data(), key_text.data(), std::min(key_text.size(), key_bytes));
  CipherHandle aes(algorithm, GCRY_CIPHER_MODE_ECB);
  if (!aes.set_key(std::span(key).first(key_bytes))) return std::nullopt;
  return aes;
}

}  // namespace

std::string aes_hex_encrypt(std::string_view text, std::string_view key_text, int key_size) {
  auto aes = aes_ecb(key_text, key_size);
  if (!aes) return {};
  // This rounds up to whole blocks: a 20-byte text gives 2 blocks, 8 + 32 = 40 bytes and 80 hex
  // characters.
  const std::size_t blocks = (text.size() + aes_block - 1) / aes_block;
  std::string bytes(length_prefix + blocks * aes_block, '\0');
  const auto length = static_cast<std::uint64_t>(text.size());
  // Byte i holds bits 8i to 8i+7 of the length, least significant byte first.
  for (std::size_t i = 0; i < length_prefix; ++i) bytes[i] = static_cast<char>(length >> (8 * i));
  // An empty text has no blocks, so only the prefix is written.
  if (!text.empty()) std::memcpy(bytes.data() + length_prefix, text.data(), text.size());
  // The length prefix stays unencrypted; only the blocks after it are encrypted.
  if (!aes->encrypt(byte_span(bytes).subspan(length_prefix))) return {};
  return hex_encode(bytes, HexCase::upper);
}

std::string aes_hex_decrypt(std::string_view hex_text, std::string_view key_text, int key_size) {
  auto aes = aes_ecb(key_text, key_size);
  if (!aes) return {};
  auto bytes = hex_decode(hex_text);
  // A hex text of exactly 8 bytes passes with zero blocks and decrypts to an empty text.
  if (!bytes || bytes->size() < length_prefix || (bytes->size() - length_prefix) % aes_block != 0) return {};
  const auto blocks = byte_span(*bytes).subspan(length_prefix);
  if (!aes->decrypt(blocks)) return {};
  // The text stops at the first zero byte, so a plain text that itself holds a zero byte comes
  // back cut short there.
  return std::string(text_of(char_view(blocks)));
}

}  // namespace quillet::crypto
