// The current text cipher: CFB-8 under the SHA-1 of the key text, written as base64.
#pragma once

#include <string>
#include <string_view>

namespace quillet::crypto {

// Cipher numbers.
inline constexpr int cipher_blowfish = 1;  // Blowfish, 160-bit key: the SHA-1 digest
inline constexpr int cipher_aes = 16;      // AES-192, key: the SHA-1 digest and four zero bytes

// The initial vector is the cipher's encryption of an all-zero block; the ciphertext has the
// data's length. Empty for empty data or another cipher number.
[[nodiscard]] std::string cfb_b64_encrypt(std::string_view data, std::string_view key_text, int cipher);

// Empty for an empty text, a text that is not well-formed base64, or another cipher number.
[[nodiscard]] std::string cfb_b64_decrypt(std::string_view base64_text, std::string_view key_text, int cipher);

}  // namespace quillet::crypto
