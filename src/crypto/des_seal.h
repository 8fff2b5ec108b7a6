// DES sealing: a 32-bit little-endian length, the data, zero fill to a multiple of 8 bytes,
// all encrypted with single DES in ECB mode under the folded key text.
//
// Sealing and unsealing work in place on one buffer of the sealed size, so a file chunk is read
// straight into the buffer that gets encrypted and written. They run on the fastest DES engine
// unless told otherwise; every engine gives the same bytes.
#pragma once

#include "crypto/des_ecb.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillet::crypto {

// The length field in front of the data.
inline constexpr std::size_t seal_header_size = 4;

// The sealed size of n data bytes: the smallest multiple of 8 not below n + 4; 0 when n is 0.
[[nodiscard]] constexpr std::uint64_t des_sealed_size(std::uint64_t n) {
  return n == 0 ? 0 : (n + seal_header_size + des_block_size - 1) / des_block_size * des_block_size;
}

// The buffer is des_sealed_size(n) bytes with the n data bytes already at offset 4. Writes the
// length field and the zero fill, then encrypts the whole buffer. False (buffer unchanged) when
// n is 0 or the buffer has another size.
[[nodiscard]] bool des_seal_in_place(std::span<std::uint8_t> buffer, std::size_t n, std::string_view key_text,
                                     DesEngine engine = fastest_des_engine());

// Decrypts the sealed block in place and returns the data inside it; nullopt when its length is
// 0 or not a multiple of 8, or its length field is not that of a block of this size.
[[nodiscard]] std::optional<std::span<std::uint8_t>> des_unseal_in_place(std::span<std::uint8_t> sealed,
                                                                         std::string_view key_text);

// The same on byte strings; empty results for the cases above.
[[nodiscard]] std::string des_seal(std::string_view data, std::string_view key_text);
[[nodiscard]] std::string des_unseal(std::string_view sealed, std::string_view key_text);

// Unseals a sealed block that arrives in consecutive pieces, for blocks larger than one buffer.
// des_unseal_in_place is this with a single piece.
class DesUnsealer {
public:
  DesUnsealer(std::string_view key_text, std::uint64_t sealed_size, DesEngine engine = fastest_des_engine());

  // Decrypts the next piece in place (a multiple of 8 bytes) and returns the data bytes in it.
  // nullopt when the block's length field fails its test (checked on the first piece) or the
  // pieces overrun the sealed size; the unsealer is then spent.
  [[nodiscard]] std::optional<std::span<std::uint8_t>> next(std::span<std::uint8_t> piece);
  // All data bytes have been returned.
  [[nodiscard]] bool done() const { return !failed_ && consumed_ == sealed_size_ && sealed_size_ > 0; }

private:
  DesEcb des_;
  std::uint64_t sealed_size_;
  std::uint64_t consumed_ = 0;
  std::uint64_t data_left_ = 0;
  bool failed_ = false;
};

}  // namespace quillet::crypto
