/*
 * Encodes and decodes standard padded base64. Both work on groups: 3 bytes are packed into a
 * 24-bit value that gives 4 six-bit characters. Decoding checks every character against a table
 * built at compile time and reads padding only in the final group.
 */
#include "crypto/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillet::crypto {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each alphabet character maps to its 6-bit value and every other byte maps to -1, which also
// covers "=".
constexpr std::array<std::int8_t, 256> decoding_table() {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto decoding = decoding_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Each started 3-byte group gives 4 characters, so 5 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    // The missing bytes of a short last group count as zero.
    for (std::size_t j = 0; j < 3; ++j) group = (group << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0U);
    // n bytes fill n + 1 characters and the rest are "=". For example, 1 byte gives 2 characters
    // and "==".
    for (std::size_t j = 0; j < 4; ++j) out += j <= n ? alphabet[(group >> (18 - 6 * j)) & 0x3F] : '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::size_t padding = 0;
    // "ab==" gives padding 2 and "abc=" gives 1. An "=" in an earlier group, or in the third place
    // alone, reaches the table and fails.
    if (last) padding = text[i + 3] != '=' ? 0 : text[i + 2] != '=' ? 1 : 2;
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      std::int8_t value = 0;
      // Padded places add zero bits, which keeps the shifts aligned.
      if (j < 4 - padding) {
        value = decoding[static_cast<unsigned char>(text[i + j])];
        if (value < 0) return std::nullopt;
      }
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // A group yields 3 - padding bytes, taken from the high byte down.
    for (std::size_t j = 0; j < 3 - padding; ++j) out += static_cast<char>((group >> (16 - 8 * j)) & 0xFF);
  }
  return out;
}

}  // namespace quillet::crypto
