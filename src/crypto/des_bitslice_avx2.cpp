// The bitsliced DES engine on AVX2: 256 blocks a batch, two-input gate circuits. Compiled with
// -mavx2; everything but the entry point has internal linkage, so no code built for AVX2 can
// stand in for a function of another file.
#include "crypto/des_bitslice.h"
#include "crypto/des_bitslice_engines.h"
#include "crypto/des_sbox_gates.h"

#include <immintrin.h>

namespace quillet::crypto::detail {
namespace {

struct Avx2 {
  __m256i v;

  static Avx2 load(const std::uint8_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
  void store(std::uint8_t* p) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Avx2 broadcast(std::uint64_t x) { return {_mm256_set1_epi64x(static_cast<long long>(x))}; }
  static Avx2 andn(Avx2 a, Avx2 b) { return {_mm256_andnot_si256(a.v, b.v)}; }
  template <int n>
  Avx2 shl() const {
    return {_mm256_slli_epi64(v, n)};
  }
  template <int n>
  Avx2 shr() const {
    return {_mm256_srli_epi64(v, n)};
  }
  friend Avx2 operator&(Avx2 a, Avx2 b) { return {_mm256_and_si256(a.v, b.v)}; }
  friend Avx2 operator|(Avx2 a, Avx2 b) { return {_mm256_or_si256(a.v, b.v)}; }
  friend Avx2 operator^(Avx2 a, Avx2 b) { return {_mm256_xor_si256(a.v, b.v)}; }
  friend Avx2 operator~(Avx2 a) { return {_mm256_xor_si256(a.v, _mm256_set1_epi64x(-1))}; }
  Avx2& operator^=(Avx2 b) { return *this = *this ^ b; }
};

}  // namespace

void des_batches_avx2(const std::uint64_t* round_keys, std::uint8_t* data, std::size_t batches) {
  static_assert(sizeof(Avx2) * 64 == avx2_batch_bytes);
  bitslice::run<Avx2, DesSboxGates>(round_keys, data, batches);
}

}  // namespace quillet::crypto::detail
