// The bitsliced DES engine on AVX-512: 512 blocks a batch, circuits of three-input functions
// (one ternary-logic instruction each). Compiled with -mavx512f; everything but the entry point
// has internal linkage, so no code built for AVX-512 can stand in for a function of another file.
#include "crypto/des_bitslice.h"
#include "crypto/des_bitslice_engines.h"
#include "crypto/des_sbox_luts.h"

#include <immintrin.h>

namespace quillet::crypto::detail {
namespace {

// Shifts and broadcasts are written on the compiler's vector type: GCC 12's intrinsics for them
// start from a self-initialised "undefined" vector, which its own warnings then report.
using Lanes = std::uint64_t __attribute__((vector_size(64)));

struct Avx512 {
  __m512i v;

  static Avx512 load(const std::uint8_t* p) { return {_mm512_loadu_si512(p)}; }
  void store(std::uint8_t* p) const { _mm512_storeu_si512(p, v); }
  static Avx512 broadcast(std::uint64_t x) { return {reinterpret_cast<__m512i>(Lanes{} + x)}; }
  template <int imm>
  static Avx512 lut(Avx512 a, Avx512 b, Avx512 c) {
    return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, imm)};
  }
  template <int n>
  Avx512 shl() const {
    return {reinterpret_cast<__m512i>(reinterpret_cast<Lanes>(v) << n)};
  }
  template <int n>
  Avx512 shr() const {
    return {reinterpret_cast<__m512i>(reinterpret_cast<Lanes>(v) >> n)};
  }
  friend Avx512 operator&(Avx512 a, Avx512 b) { return {_mm512_and_epi64(a.v, b.v)}; }
  friend Avx512 operator^(Avx512 a, Avx512 b) { return {_mm512_xor_epi64(a.v, b.v)}; }
  Avx512& operator^=(Avx512 b) { return *this = *this ^ b; }
};

}  // namespace

void des_batches_avx512(const std::uint64_t* round_keys, std::uint8_t* data, std::size_t batches) {
  static_assert(sizeof(Avx512) * 64 == avx512_batch_bytes);
  bitslice::run<Avx512, DesSboxLuts>(round_keys, data, batches);
}

}  // namespace quillet::crypto::detail
