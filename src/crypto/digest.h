// Message digests of byte strings (MD5, SHA-1 from libgcrypt).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct gcry_md_handle;

namespace quillet::crypto {

// The MD5 digest as 32 lowercase hexadecimal digits.
[[nodiscard]] std::string md5_hex(std::string_view data);

[[nodiscard]] std::array<std::uint8_t, 20> sha1_digest(std::string_view data);
[[nodiscard]] std::array<std::uint8_t, 32> sha256_digest(std::span<const std::uint8_t> data);

// MD5 over data fed in pieces: one update after another, then finish. Feeding the pieces of a
// byte string in order gives the digest of the whole string.
class Md5Accumulator {
public:
  Md5Accumulator();
  ~Md5Accumulator();
  Md5Accumulator(const Md5Accumulator&) = delete;
  Md5Accumulator& operator=(const Md5Accumulator&) = delete;

  // False when libgcrypt could not make an MD5 context (update and finish then do nothing).
  [[nodiscard]] bool ok() const { return handle_ != nullptr; }
  void update(std::span<const std::uint8_t> data);
  // The digest as 32 lowercase hexadecimal digits; the accumulator is spent afterwards.
  [[nodiscard]] std::string finish_hex();

private:
  struct Close {
    void operator()(gcry_md_handle* handle) const;
  };
  std::unique_ptr<gcry_md_handle, Close> handle_;
};

}  // namespace quillet::crypto
