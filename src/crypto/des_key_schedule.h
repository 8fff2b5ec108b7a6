// The DES key schedule in the form a bitsliced round uses: every key bit of every round as a
// 64-bit word of all ones or all zeros.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quillet::crypto {

inline constexpr int des_rounds = 16;
inline constexpr int des_round_key_bits = 48;

// 16 rounds of 48 words: word 48 * r + j is bit j + 1 of the round key of round r + 1. In the
// order of encryption, or reversed by rounds for decryption. Parity bits are ignored, and weak
// keys are keys like any other.
using DesRoundKeyWords = std::array<std::uint64_t, des_rounds * des_round_key_bits>;
[[nodiscard]] DesRoundKeyWords des_round_key_words(std::span<const std::uint8_t, 8> key, bool decrypt);

}  // namespace quillet::crypto
