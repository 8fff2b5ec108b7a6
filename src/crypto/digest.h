// Message digests of byte strings (MD5, SHA-1 from libgcrypt).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::crypto {

// The MD5 digest as 32 lowercase hexadecimal digits.
[[nodiscard]] std::string md5_hex(std::string_view data);

[[nodiscard]] std::array<std::uint8_t, 20> sha1_digest(std::string_view data);

}  // namespace quillet::crypto
