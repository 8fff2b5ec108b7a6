// AES-256-GCM over one piece of data at a time, in place, with associated data and a 16-byte tag.
#pragma once

#include "crypto/cipher_handle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet::crypto {

inline constexpr std::size_t gcm_key_size = 32;
inline constexpr std::size_t gcm_nonce_size = 12;
inline constexpr std::size_t gcm_tag_size = 16;

using GcmTag = std::array<std::uint8_t, gcm_tag_size>;

// One key for any number of pieces, each under a nonce of its own.
class AesGcm {
public:
  explicit AesGcm(std::span<const std::uint8_t, gcm_key_size> key);
  [[nodiscard]] bool ok() const { return cipher_.ok(); }

  // Encrypts data in place and gives its tag; false when libgcrypt failed.
  [[nodiscard]] bool seal(std::span<const std::uint8_t, gcm_nonce_size> nonce, std::span<const std::uint8_t> associated,
                          std::span<std::uint8_t> data, std::span<std::uint8_t, gcm_tag_size> tag);
  // Decrypts data in place; false when the tag is not the one of nonce, associated data and data
  // (the data then holds no usable plain bytes) or libgcrypt failed.
  [[nodiscard]] bool open(std::span<const std::uint8_t, gcm_nonce_size> nonce, std::span<const std::uint8_t> associated,
                          std::span<std::uint8_t> data, std::span<const std::uint8_t, gcm_tag_size> tag);

private:
  [[nodiscard]] bool start(std::span<const std::uint8_t, gcm_nonce_size> nonce,
                           std::span<const std::uint8_t> associated);
  CipherHandle cipher_;
};

}  // namespace quillet::crypto
