// Hexadecimal forms of byte strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::crypto {

enum class HexCase { lower, upper };

// Two digits per byte, in order.
[[nodiscard]] std::string hex_encode(std::string_view bytes, HexCase letters);

// Reads two characters at a time from the start, either letter case; an odd final character is
// read alone as one byte. nullopt when any character is not a hexadecimal digit.
[[nodiscard]] std::optional<std::string> hex_decode(std::string_view text);

}  // namespace quillet::crypto
