#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillet::crypto {

// Byte i of the text is XORed into byte i mod 8 of eight zero bytes.
[[nodiscard]] std::array<std::uint8_t, 8> fold_key8(std::string_view key_text);

}  // namespace quillet::crypto
