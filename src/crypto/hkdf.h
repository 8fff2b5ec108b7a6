// HMAC-SHA-256 (RFC 2104) and HKDF-SHA-256 (RFC 5869) over it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillet::crypto {

using Sha256 = std::array<std::uint8_t, 32>;

// nullopt only when libgcrypt could not make the context.
[[nodiscard]] std::optional<Sha256> hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

// length bytes of output keying material, 0 to 255 * 32 of them; nullopt for more, or when
// libgcrypt failed.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> hkdf_sha256(std::span<const std::uint8_t> ikm,
                                                                   std::span<const std::uint8_t> salt,
                                                                   std::string_view info, std::size_t length);

}  // namespace quillet::crypto
