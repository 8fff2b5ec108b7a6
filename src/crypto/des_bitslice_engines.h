// The bitsliced DES engines, one per instruction set, each in a file of its own compiled for it.
// Call one only after the processor was found to have its instructions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::crypto::detail {

// Bytes of one batch: 64 words of 256 or 512 bits, 256 or 512 blocks.
inline constexpr std::size_t avx2_batch_bytes = 64 * 32;
inline constexpr std::size_t avx512_batch_bytes = 64 * 64;

// DES in ECB mode over `batches` whole batches at data, in place. round_keys are the 768 words
// of des_round_key_words, in encryption or decryption order.
void des_batches_avx2(const std::uint64_t* round_keys, std::uint8_t* data, std::size_t batches);
void des_batches_avx512(const std::uint64_t* round_keys, std::uint8_t* data, std::size_t batches);

}  // namespace quillet::crypto::detail
