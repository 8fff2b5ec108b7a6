/*
 * Converts byte strings to hexadecimal text and back: encoding splits each byte into its high and
 * low nibble, and decoding builds each byte from up to two digits.
 */
#include "crypto/hex.h"

namespace quillet::crypto {
namespace {

// Returns -1 for any non-digit, which hex_decode turns into nullopt.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string hex_encode(std::string_view bytes, HexCase letters) {
  const char* digits = letters == HexCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Byte 0xA7 picks digits[10] and then digits[7], giving "a7" or "A7".
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
  }
  return out;
}

std::optional<std::string> hex_decode(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 1) / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    // The inner loop stops at the end of the text, so "abc" decodes to 0xAB and then 0x0C.
    for (std::size_t j = i; j < i + 2 && j < text.size(); ++j) {
      const int digit = digit_value(text[j]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    out += static_cast<char>(value);
  }
  return out;
}

}  // namespace quillet::crypto
