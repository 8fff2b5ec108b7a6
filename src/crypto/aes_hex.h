// The older text cipher: an 8-byte little-endian length, then AES-ECB of the zero-filled text,
// all as uppercase hexadecimal.
#pragma once

#include <string>
#include <string_view>

namespace quillet::crypto {

// key_size is 128, 192 or 256; any other size gives an empty result. The AES key is the first
// key_size / 8 bytes of the key text, zero-filled when it is shorter.
[[nodiscard]] std::string aes_hex_encrypt(std::string_view text, std::string_view key_text, int key_size);

// The text of the decrypted bytes (the zero fill disappears). The stored length is not used.
// Empty for a bad key size, non-hexadecimal characters, fewer than 8 bytes, or a block part that
// is not a whole number of 16-byte blocks.
[[nodiscard]] std::string aes_hex_decrypt(std::string_view hex_text, std::string_view key_text, int key_size);

}  // namespace quillet::crypto
