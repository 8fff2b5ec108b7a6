// Bitsliced DES-ECB over batches of blocks, for any word type V of W lanes of 64 bits.
//
// A batch is 64 consecutive words of input, W * 64 blocks. Transposing it turns it into 64 words
// where word j holds bit j of every block; the permutations of DES (initial and final
// permutation, expansion, P) then only choose which word to use, and each S-box is a fixed
// circuit of logic instructions over whole words. Nothing is looked up in a table by a secret
// value: the key enters as words of all ones or all zeros.
//
// V provides load, store, broadcast (one 64-bit value to every lane), &, |, ^, ^=, ~, andn
// (~a & b), shl<n> and shr<n> (shifts within each 64-bit lane), and lut<imm> when the circuits
// use three-input functions. Only the files compiled for one instruction set include this, with
// V of internal linkage, so every function here is private to that file.
#pragma once

#include "crypto/des_tables.h"

#include <cstddef>
#include <cstdint>

namespace quillet::crypto::bitslice {

inline constexpr int rounds = 16;
inline constexpr int key_bits_per_round = 48;

// The word of DES bit i (1 for the most significant bit of the first byte) after the transposition:
// the bit's place in the block read as a little-endian 64-bit number.
constexpr int word_of_bit(int i) { return 8 * ((i - 1) / 8) + 7 - (i - 1) % 8; }

// Which words each round reads and writes. The halves never move: a round XORs f(R) into the
// words of L, and the next round exchanges the roles of the two sets of words.
struct Layout {
  std::uint8_t left[32];           // word of bit k + 1 of L0
  std::uint8_t right[32];          // word of bit k + 1 of R0
  std::uint8_t box_in[2][8][6];    // per parity of the round, per S-box: the words of its inputs
  std::uint8_t box_out[2][8][4];   // ... and the words of L its outputs go to
};

constexpr Layout make_layout() {
  using namespace des_tables;
  Layout layout{};
  for (int k = 0; k < 32; ++k) {
    layout.left[k] = static_cast<std::uint8_t>(word_of_bit(initial_permutation[k]));
    layout.right[k] = static_cast<std::uint8_t>(word_of_bit(initial_permutation[32 + k]));
  }
  int to_f_bit[33] = {};  // S-box output bit q (1-based) lands on bit to_f_bit[q] of f
  for (int k = 0; k < 32; ++k) to_f_bit[permutation[k]] = k + 1;
  for (int parity = 0; parity < 2; ++parity) {
    const std::uint8_t* l = parity == 0 ? layout.left : layout.right;
    const std::uint8_t* r = parity == 0 ? layout.right : layout.left;
    for (int box = 0; box < 8; ++box) {
      for (int i = 0; i < 6; ++i) layout.box_in[parity][box][i] = r[expansion[6 * box + i] - 1];
      for (int j = 0; j < 4; ++j) layout.box_out[parity][box][j] = l[to_f_bit[4 * box + j + 1] - 1];
    }
  }
  return layout;
}

inline constexpr Layout layout = make_layout();

// Transposes 64 words of 64-bit lanes as 64 x 64 bit matrices, one per lane: bit j of word r
// becomes bit r of word j. Each stage exchanges the off-diagonal blocks of width w.
template <int w, class V>
[[gnu::always_inline]] inline void transpose_stage(V* x, std::uint64_t mask) {
  const V m = V::broadcast(mask);
  for (int r = 0; r < 64; ++r) {
    if (r & w) continue;
    const V t = (x[r].template shr<w>() ^ x[r + w]) & m;
    x[r + w] ^= t;
    x[r] ^= t.template shl<w>();
  }
}

template <class V>
inline void transpose(V* x) {
  transpose_stage<32>(x, 0x00000000FFFFFFFFull);
  transpose_stage<16>(x, 0x0000FFFF0000FFFFull);
  transpose_stage<8>(x, 0x00FF00FF00FF00FFull);
  transpose_stage<4>(x, 0x0F0F0F0F0F0F0F0Full);
  transpose_stage<2>(x, 0x3333333333333333ull);
  transpose_stage<1>(x, 0x5555555555555555ull);
}

template <class Boxes, int box, class V>
[[gnu::always_inline]] inline void apply_box(V a, V b, V c, V d, V e, V f, V& y1, V& y2, V& y3, V& y4) {
  if constexpr (box == 0) Boxes::s1(a, b, c, d, e, f, y1, y2, y3, y4);
  if constexpr (box == 1) Boxes::s2(a, b, c, d, e, f, y1, y2, y3, y4);
  if constexpr (box == 2) Boxes::s3(a, b, c, d, e, f, y1, y2, y3, y4);
  if constexpr (box == 3) Boxes::s4(a, b, c, d, e, f, y1, y2, y3, y4);
  if constexpr (box == 4) Boxes::s5(a, b, c, d, e, f, y1, y2, y3, y4);
  if constexpr (box == 5) Boxes::s6(a, b, c, d, e, f, y1, y2, y3, y4);
  if constexpr (box == 6) Boxes::s7(a, b, c, d, e, f, y1, y2, y3, y4);
  if constexpr (box == 7) Boxes::s8(a, b, c, d, e, f, y1, y2, y3, y4);
}

// One S-box of one round: its six inputs are R's expanded bits XOR the round key's (key holds 48
// words of all ones or all zeros); its outputs go into L.
template <class Boxes, int parity, int box, class V>
[[gnu::always_inline]] inline void round_box(V* s, const std::uint64_t* key) {
  constexpr const std::uint8_t* in = layout.box_in[parity][box];
  constexpr const std::uint8_t* out = layout.box_out[parity][box];
  const std::uint64_t* k = key + 6 * box;
  apply_box<Boxes, box>(s[in[0]] ^ V::broadcast(k[0]), s[in[1]] ^ V::broadcast(k[1]), s[in[2]] ^ V::broadcast(k[2]),
                        s[in[3]] ^ V::broadcast(k[3]), s[in[4]] ^ V::broadcast(k[4]), s[in[5]] ^ V::broadcast(k[5]),
                        s[out[0]], s[out[1]], s[out[2]], s[out[3]]);
}

template <class Boxes, int parity, class V>
[[gnu::always_inline]] inline void round(V* s, const std::uint64_t* key) {
  round_box<Boxes, parity, 0>(s, key);
  round_box<Boxes, parity, 1>(s, key);
  round_box<Boxes, parity, 2>(s, key);
  round_box<Boxes, parity, 3>(s, key);
  round_box<Boxes, parity, 4>(s, key);
  round_box<Boxes, parity, 5>(s, key);
  round_box<Boxes, parity, 6>(s, key);
  round_box<Boxes, parity, 7>(s, key);
}

// Runs DES over `batches` batches at data, in place, with the 16 round keys in the order given
// (reversed for decryption), 48 words each.
template <class V, class Boxes>
void run(const std::uint64_t* round_keys, std::uint8_t* data, std::size_t batches) {
  for (std::size_t batch = 0; batch < batches; ++batch) {
    V s[64];
    for (int r = 0; r < 64; ++r) s[r] = V::load(data + r * sizeof(V));
    transpose(s);
    for (int r = 0; r < rounds; r += 2) {
      round<Boxes, 0>(s, round_keys + r * key_bits_per_round);
      round<Boxes, 1>(s, round_keys + (r + 1) * key_bits_per_round);
    }
    // After an even number of rounds R16 sits in the words of R0 and L16 in those of L0; the
    // output block is R16 L16 through the inverse of the initial permutation, which puts R16's
    // bits where L0's came from and L16's where R0's came from.
    for (int k = 0; k < 32; ++k) {
      const V t = s[layout.left[k]];
      s[layout.left[k]] = s[layout.right[k]];
      s[layout.right[k]] = t;
    }
    transpose(s);
    for (int r = 0; r < 64; ++r) s[r].store(data + r * sizeof(V));
    data += 64 * sizeof(V);
  }
}

}  // namespace quillet::crypto::bitslice
