// A libgcrypt cipher handle owned by one call: key schedule and state never leave it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct gcry_cipher_handle;

namespace quillet::crypto {

// Initialises libgcrypt once per process; safe to call from any thread, any number of times.
void ensure_gcrypt_ready();

class CipherHandle {
public:
  // algorithm and mode are libgcrypt's numbers (GCRY_CIPHER_*, GCRY_CIPHER_MODE_*).
  CipherHandle(int algorithm, int mode);

  [[nodiscard]] bool ok() const { return handle_ != nullptr; }
  // Weak DES keys are accepted: libgcrypt still reports them, but the key is set and usable.
  // A key that cannot be set leaves the handle unusable (ok() is false).
  [[nodiscard]] bool set_key(std::span<const std::uint8_t> key);
  [[nodiscard]] bool set_iv(std::span<const std::uint8_t> iv);
  // In place; the length must suit the mode (whole blocks for ECB).
  [[nodiscard]] bool encrypt(std::span<std::uint8_t> data);
  [[nodiscard]] bool decrypt(std::span<std::uint8_t> data);
  // Authenticated modes (GCM): the associated data, given before the data is encrypted or
  // decrypted; the tag after it, or a check of the tag against the one computed (false when they differ).
  [[nodiscard]] bool authenticate(std::span<const std::uint8_t> data);
  [[nodiscard]] bool tag(std::span<std::uint8_t> tag);
  [[nodiscard]] bool check_tag(std::span<const std::uint8_t> tag);

private:
  struct Close {
    void operator()(gcry_cipher_handle* handle) const;
  };
  std::unique_ptr<gcry_cipher_handle, Close> handle_;
};

}  // namespace quillet::crypto
