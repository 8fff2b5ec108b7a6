/*
 * Seals data as a little-endian length, the data and zero fill, encrypted with DES-ECB under a key
 * folded from text, and unseals it whole or in pieces. Unsealing always goes through DesUnsealer.
 * It decrypts each piece, reads the length from the first one and trims what it returns to that
 * length, so the zero fill is never returned.
 */
#include "crypto/des_seal.h"

#include "crypto/bytes.h"
#include "crypto/fold_key.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillet::crypto {
namespace {

// The folded key with the bit order reversed inside each byte, so that the folded bytes' most
// significant bits are the ones DES ignores as parity.
std::array<std::uint8_t, 8> des_key(std::string_view key_text) {
  auto key = fold_key8(key_text);
  for (auto& byte : key) {
    std::uint8_t reversed = 0;
    // Reverses the bits of one byte: 0x01 becomes 0x80.
    for (int bit = 0; bit < 8; ++bit) reversed = static_cast<std::uint8_t>(reversed | (((byte >> bit) & 1) << (7 - bit)));
    byte = reversed;
  }
  return key;
}

// The length field of a block of n sealed bytes must put the data's end in its last 8 + 4 bytes.
bool length_fits(std::int32_t length, std::uint64_t n) {
  if (length <= 0) return false;
  const auto l = static_cast<std::uint64_t>(length);
  // A sealed size rounds l + 4 up by at most 7. For l = 5, n = 16 passes (9 <= 16 < 17), while n =
  // 24 fails.
  return l + seal_header_size <= n && n < l + 12;
}

}  // namespace

bool des_seal_in_place(std::span<std::uint8_t> buffer, std::size_t n, std::string_view key_text, DesEngine engine) {
  // The limit keeps n positive when next() reads the field back as a signed 32-bit value.
  if (n == 0 || n > INT32_MAX || buffer.size() != des_sealed_size(n)) return false;
  DesEcb des(des_key(key_text), engine);
  if (!des.ok()) return false;
  for (std::size_t i = 0; i < seal_header_size; ++i) buffer[i] = static_cast<std::uint8_t>(n >> (8 * i));
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(seal_header_size + n), buffer.end(), 0);
  return des.encrypt(buffer);
}

std::optional<std::span<std::uint8_t>> des_unseal_in_place(std::span<std::uint8_t> sealed, std::string_view key_text) {
  DesUnsealer unsealer(key_text, sealed.size());
  return unsealer.next(sealed);
}

std::string des_seal(std::string_view data, std::string_view key_text) {
  std::string sealed(des_sealed_size(data.size()), '\0');
  if (!data.empty()) std::memcpy(sealed.data() + seal_header_size, data.data(), data.size());
  if (!des_seal_in_place(byte_span(sealed), data.size(), key_text)) return {};
  return sealed;
}

std::string des_unseal(std::string_view sealed, std::string_view key_text) {
  std::string buffer(sealed);
  const auto data = des_unseal_in_place(byte_span(buffer), key_text);
  if (!data) return {};
  // length_fits made the data exactly the length field, so after the header is erased, resize
  // drops only the zero fill.
  buffer.erase(0, seal_header_size);
  buffer.resize(data->size());
  return buffer;
}

DesUnsealer::DesUnsealer(std::string_view key_text, std::uint64_t sealed_size, DesEngine engine)
    : des_(des_key(key_text), engine), sealed_size_(sealed_size), failed_(sealed_size == 0 || sealed_size % des_block_size != 0) {}

std::optional<std::span<std::uint8_t>> DesUnsealer::next(std::span<std::uint8_t> piece) {
  const bool first = consumed_ == 0;
  // The piece is decrypted only after the size tests pass; consumed_ never exceeds sealed_size_,
  // so the subtraction cannot wrap.
  if (failed_ || piece.empty() || piece.size() % des_block_size != 0 || piece.size() > sealed_size_ - consumed_ ||
      !des_.decrypt(piece)) {
    failed_ = true;
    return std::nullopt;
  }
  consumed_ += piece.size();
  std::span<std::uint8_t> data = piece;
  if (first) {
    std::uint32_t field = 0;
    // A first piece holds at least 8 bytes, so the whole field is in it; a field above INT32_MAX
    // turns negative and fails length_fits.
    for (std::size_t i = 0; i < seal_header_size; ++i) field |= static_cast<std::uint32_t>(piece[i]) << (8 * i);
    const auto length = static_cast<std::int32_t>(field);
    if (!length_fits(length, sealed_size_)) {
      failed_ = true;
      return std::nullopt;
    }
    data_left_ = static_cast<std::uint64_t>(length);
    data = piece.subspan(seal_header_size);
  }
  // Pieces that hold only zero fill give an empty span, not nullopt.
  data = data.first(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), data_left_)));
  data_left_ -= data.size();
  return data;
}

}  // namespace quillet::crypto
