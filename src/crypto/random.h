// Random bytes from libgcrypt's generator at its strong level: salts and nonces.
#pragma once

#include <cstdint>
#include <span>

namespace quillet::crypto {

void random_bytes(std::span<std::uint8_t> out);

}  // namespace quillet::crypto
