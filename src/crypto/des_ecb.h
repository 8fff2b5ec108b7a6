// Single DES in ECB mode over whole 8-byte blocks, in place.
//
// Whole batches of blocks go through a bitsliced DES on the widest vector instructions the
// processor has, shared out over its cores; the blocks left over, and everything on processors
// without AVX2, go through libgcrypt. Every engine gives the same bytes.
#pragma once

#include "crypto/cipher_handle.h"
#include "crypto/des_key_schedule.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quillet::crypto {

// DES works on blocks of this many bytes.
inline constexpr std::size_t des_block_size = 8;

enum class DesEngine { gcrypt, avx2, avx512 };

// The engines this processor and build can run: libgcrypt first, the fastest last.
[[nodiscard]] const std::vector<DesEngine>& available_des_engines();
[[nodiscard]] DesEngine fastest_des_engine();

class DesEcb {
public:
  // An engine this processor cannot run is replaced by the fastest one it can.
  explicit DesEcb(std::span<const std::uint8_t, 8> key, DesEngine engine = fastest_des_engine());

  [[nodiscard]] bool ok() const { return gcrypt_.ok(); }
  [[nodiscard]] DesEngine engine() const { return engine_; }
  // False, with data unchanged, when its size is not a multiple of des_block_size or the cipher is unusable.
  [[nodiscard]] bool encrypt(std::span<std::uint8_t> data);
  [[nodiscard]] bool decrypt(std::span<std::uint8_t> data);

private:
  bool run(std::span<std::uint8_t> data, bool decrypt);

  DesEngine engine_;
  CipherHandle gcrypt_;
  // Encryption then decryption round keys for the bitsliced engines; empty for libgcrypt alone.
  std::unique_ptr<DesRoundKeyWords[]> round_keys_;
};

}  // namespace quillet::crypto
