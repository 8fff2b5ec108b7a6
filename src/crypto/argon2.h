// Argon2id (version 0x13) of a password and a salt, with no secret and no associated data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillet::crypto {

struct Argon2Cost {
  std::uint32_t memory_kib;
  std::uint32_t passes;
  std::uint32_t lanes;
  bool operator==(const Argon2Cost&) const = default;
};

using Key256 = std::array<std::uint8_t, 32>;

// The 32-byte tag, or nullopt when libgcrypt refused the cost or could not get the memory. The
// lanes are computed on threads of their own, as many as there are lanes, where threads can be had.
[[nodiscard]] std::optional<Key256> argon2id(std::string_view password, std::span<const std::uint8_t> salt,
                                             const Argon2Cost& cost);

}  // namespace quillet::crypto
