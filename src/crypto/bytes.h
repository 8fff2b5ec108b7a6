// Byte strings: the system keeps both texts and binary data in std::string.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillet::crypto {

[[nodiscard]] inline std::span<const std::uint8_t> byte_span(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

[[nodiscard]] inline std::span<std::uint8_t> byte_span(std::string& bytes) {
  return {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()};
}

[[nodiscard]] inline std::string_view char_view(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The text of bytes: everything before the first zero byte.
[[nodiscard]] inline std::string_view text_of(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

}  // namespace quillet::crypto
