/*
 * Builds the DES key schedule as 768 mask words. PC-1 picks 56 key bits, each round rotates the
 * two 28-bit halves left, and PC-2 picks the round's 48 bits.
 */
#include "crypto/des_key_schedule.h"

#include "crypto/des_tables.h"

namespace quillet::crypto {

DesRoundKeyWords des_round_key_words(std::span<const std::uint8_t, 8> key, bool decrypt) {
  using namespace des_tables;
  // Bit i counts from 1 at the most significant bit of key[0]: i = 10 is bit 6 of key[1].
  const auto key_bit = [&](int i) { return (key[static_cast<std::size_t>((i - 1) / 8)] >> (7 - (i - 1) % 8)) & 1; };
  // C is bits 0 to 27 of cd, D bits 28 to 55.
  std::uint8_t cd[56];
  for (int j = 0; j < 56; ++j) cd[j] = static_cast<std::uint8_t>(key_bit(permuted_choice_1[j]));

  DesRoundKeyWords words{};
  for (int round = 0; round < des_rounds; ++round) {
    for (int turn = 0; turn < key_rotations[round]; ++turn) {
      for (const int half : {0, 28}) {
        const std::uint8_t first = cd[half];
        for (int j = 0; j < 27; ++j) cd[half + j] = cd[half + j + 1];
        cd[half + 27] = first;
      }
    }
    // For decryption, round 1's key goes to slot 15.
    const int slot = decrypt ? des_rounds - 1 - round : round;
    for (int j = 0; j < des_round_key_bits; ++j) {
      // 0 - 1 wraps to all ones.
      words[static_cast<std::size_t>(slot * des_round_key_bits + j)] = std::uint64_t{0} - cd[permuted_choice_2[j] - 1];
    }
  }
  return words;
}

}  // namespace quillet::crypto
