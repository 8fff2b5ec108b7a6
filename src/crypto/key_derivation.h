// The password construction shared by files and texts.
#pragma once

#include <string>
#include <string_view>

namespace quillet::crypto {

// The key text of every file and text encryption: the key seed block sealed under the MD5 digest
// text of the password's MD5 digest text, up to its first zero byte. 0 to 1032 bytes, no zeros.
[[nodiscard]] std::string derive_key_text(std::string_view password, std::string_view key_seed);

// Stored beside encrypted data so a password can be tested before decrypting.
[[nodiscard]] std::string key_verifier(std::string_view key_text);

}  // namespace quillet::crypto
