/*
 * Writes and reads the compatible text forms with a key text derived from the password and seed.
 * encrypt_text and encrypt_text_legacy each append the key's verifier, a bar and three characters
 * to their body. open_text checks that verifier before it chooses, by those three characters, how
 * to decrypt the body.
 */
#include "format/text_cipher.h"

#include "format/decimal.h"
#include "crypto/aes_hex.h"
#include "crypto/bytes.h"
#include "crypto/cfb_b64.h"
#include "crypto/key_derivation.h"
#include "text/gbk.h"

namespace quillet::format {
namespace {

constexpr std::string_view aes_marker = "AES";
constexpr std::string_view blowfish_marker = "BLF";
constexpr std::size_t marker_size = 3;
constexpr std::size_t verifier_size = 32;
// 36 characters: 32 of verifier, the bar, and 3 of marker.
constexpr std::size_t tail_size = verifier_size + 1 + marker_size;  // verifier, "|", marker

}  // namespace

std::string encrypt_text(std::string_view plain, std::string_view password, TextCipher cipher,
                         std::string_view key_seed) {
  const std::string key = crypto::derive_key_text(password, key_seed);
  const bool aes = cipher == TextCipher::aes;
  return crypto::cfb_b64_encrypt(plain, key, aes ? crypto::cipher_aes : crypto::cipher_blowfish) +
         crypto::key_verifier(key) + "|" + std::string(aes ? aes_marker : blowfish_marker);
}

std::string encrypt_text_legacy(std::string_view plain, std::string_view password, int key_size,
                                std::string_view key_seed) {
  const std::string key = crypto::derive_key_text(password, key_seed);
  return crypto::aes_hex_encrypt(plain, key, key_size) + crypto::key_verifier(key) + "|" + std::to_string(key_size);
}

std::optional<std::string> open_text(std::string_view text, std::string_view password, std::string_view key_seed) {
  const std::string key = crypto::derive_key_text(password, key_seed);
  // The verifier sits 36 characters from the end; a text shorter than that, or whose verifier is
  // not this key's, is rejected before any decryption.
  if (text.size() < tail_size || text.substr(text.size() - tail_size, verifier_size) != crypto::key_verifier(key)) {
    return std::nullopt;
  }
  const std::string_view body = text.substr(0, text.size() - tail_size);
  const std::string_view marker = text.substr(text.size() - marker_size);
  if (marker == aes_marker || marker == blowfish_marker) {
    const int cipher = marker == aes_marker ? crypto::cipher_aes : crypto::cipher_blowfish;
    return std::string(crypto::text_of(crypto::cfb_b64_decrypt(body, key, cipher)));
  }
  // Any last three characters other than a cipher marker are taken as the older form: what
  // leading_decimal reads after the last bar, for example 192 from "...|192", is the key size.
  const std::size_t bar = text::find_last(text, "|");
  const int key_size = leading_decimal(bar == std::string_view::npos ? text : text.substr(bar + 1));
  return crypto::aes_hex_decrypt(body, key, key_size);
}

}  // namespace quillet::format
