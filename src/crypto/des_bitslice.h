// Bitsliced DES-ECB over batches of blocks, for any word type V of W lanes of 64 bits.
//
// A batch is 64 consecutive words of input, W * 64 blocks. Transposing it turns it into 64 words
// where word j holds bit j of every block; the permutations of DES (initial and final
// permutation, expansion, P) then only choose which word to use, and each S-box is a fixed
// circuit of logic instructions over whole words. Nothing is looked up in a table by a secret
// value: the key enters as words of all ones or all zeros.
//
// V provides load, store, broadcast (one 64-bit value to every lane), &, ^, ^=, shl<n> and shr<n>
// (shifts within each 64-bit lane), and what its S-box circuits use: |, ~ and andn (~a & b) for
// two-input gates, lut<imm> for three-input functions. Only the files compiled for one
// instruction set include this, with V of internal linkage, so every function here is private to
// that file.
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

// The batch is worked on in place, through a pointer: as a local array of words the compiler would
// try to keep all 64 words in registers and shuffle them around the stack instead.
template <class V>
[[gnu::always_inline]] inline V word(const std::uint8_t* batch, int i) {
  return V::load(batch + i * sizeof(V));
}

template <class V>
[[gnu::always_inline]] inline void set_word(std::uint8_t* batch, int i, V v) {
  v.store(batch + i * sizeof(V));
}

// Makes the compiler finish its stores to the batch here and load afresh after, so that a round
// works from memory rather than from the previous round's values spilled to the stack.
[[gnu::always_inline]] inline void settle() { asm volatile("" ::: "memory"); }

// Exchanges the high w bits of each lane of x with the low w bits of the same lane of y.
template <int w, class V>
[[gnu::always_inline]] inline void exchange(V& x, V& y, V mask) {
  const V t = (x.template shr<w>() ^ y) & mask;
  y = y ^ t;
  x = x ^ t.template shl<w>();
}

// Three stages of the transposition over eight words held in registers: words first, first +
// step, ..., first + 7 step, exchanging at widths 4 step, 2 step and step. Written out, so that
// the compiler keeps the words in registers.
template <int step, class V>
[[gnu::always_inline]] inline void transpose_eight(std::uint8_t* batch, int first, std::uint64_t mask4,
                                                   std::uint64_t mask2, std::uint64_t mask1) {
  V x0 = word<V>(batch, first), x1 = word<V>(batch, first + step), x2 = word<V>(batch, first + 2 * step),
    x3 = word<V>(batch, first + 3 * step), x4 = word<V>(batch, first + 4 * step),
    x5 = word<V>(batch, first + 5 * step), x6 = word<V>(batch, first + 6 * step),
    x7 = word<V>(batch, first + 7 * step);
  const V m4 = V::broadcast(mask4), m2 = V::broadcast(mask2), m1 = V::broadcast(mask1);
  exchange<4 * step>(x0, x4, m4), exchange<4 * step>(x1, x5, m4), exchange<4 * step>(x2, x6, m4),
      exchange<4 * step>(x3, x7, m4);
  exchange<2 * step>(x0, x2, m2), exchange<2 * step>(x1, x3, m2), exchange<2 * step>(x4, x6, m2),
      exchange<2 * step>(x5, x7, m2);
  exchange<step>(x0, x1, m1), exchange<step>(x2, x3, m1), exchange<step>(x4, x5, m1), exchange<step>(x6, x7, m1);
  set_word(batch, first, x0), set_word(batch, first + step, x1), set_word(batch, first + 2 * step, x2),
      set_word(batch, first + 3 * step, x3), set_word(batch, first + 4 * step, x4),
      set_word(batch, first + 5 * step, x5), set_word(batch, first + 6 * step, x6),
      set_word(batch, first + 7 * step, x7);
}

// Transposes 64 words of 64-bit lanes as 64 x 64 bit matrices, one per lane: bit j of word r
// becomes bit r of word j. Exchanging the off-diagonal blocks of width w, for w = 32, 16, ..., 1,
// swaps one bit of the word number with the same bit of the bit number each; the six swaps
// commute, so they go in two passes of three, eight words at a time.
template <class V>
inline void transpose(std::uint8_t* batch) {
  for (int first = 0; first < 8; ++first) {
    transpose_eight<8, V>(batch, first, 0x00000000FFFFFFFFull, 0x0000FFFF0000FFFFull, 0x00FF00FF00FF00FFull);
  }
  for (int first = 0; first < 64; first += 8) {
    transpose_eight<1, V>(batch, first, 0x0F0F0F0F0F0F0F0Full, 0x3333333333333333ull, 0x5555555555555555ull);
  }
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
[[gnu::always_inline]] inline void round_box(std::uint8_t* batch, const std::uint64_t* key) {
  constexpr const std::uint8_t* in = layout.box_in[parity][box];
  constexpr const std::uint8_t* out = layout.box_out[parity][box];
  const std::uint64_t* k = key + 6 * box;
  const auto input = [&](int i) { return word<V>(batch, in[i]) ^ V::broadcast(k[i]); };
  V y1 = word<V>(batch, out[0]), y2 = word<V>(batch, out[1]), y3 = word<V>(batch, out[2]), y4 = word<V>(batch, out[3]);
  apply_box<Boxes, box>(input(0), input(1), input(2), input(3), input(4), input(5), y1, y2, y3, y4);
  set_word(batch, out[0], y1);
  set_word(batch, out[1], y2);
  set_word(batch, out[2], y3);
  set_word(batch, out[3], y4);
}

template <class Boxes, int parity, class V>
[[gnu::always_inline]] inline void round(std::uint8_t* batch, const std::uint64_t* key) {
  round_box<Boxes, parity, 0, V>(batch, key);
  round_box<Boxes, parity, 1, V>(batch, key);
  round_box<Boxes, parity, 2, V>(batch, key);
  round_box<Boxes, parity, 3, V>(batch, key);
  round_box<Boxes, parity, 4, V>(batch, key);
  round_box<Boxes, parity, 5, V>(batch, key);
  round_box<Boxes, parity, 6, V>(batch, key);
  round_box<Boxes, parity, 7, V>(batch, key);
  settle();
}

// Runs DES over `batches` batches at data, in place, with the 16 round keys in the order given
// (reversed for decryption), 48 words each.
template <class V, class Boxes>
void run(const std::uint64_t* round_keys, std::uint8_t* data, std::size_t batches) {
  for (std::size_t b = 0; b < batches; ++b) {
    std::uint8_t* batch = data + b * 64 * sizeof(V);
    transpose<V>(batch);
    // The next batch comes in from memory while this one goes through its rounds.
    if (b + 1 < batches) {
      for (std::size_t line = 0; line < 64 * sizeof(V); line += 64) __builtin_prefetch(batch + 64 * sizeof(V) + line, 1);
    }
    for (int r = 0; r < rounds; r += 2) {
      round<Boxes, 0, V>(batch, round_keys + r * key_bits_per_round);
      round<Boxes, 1, V>(batch, round_keys + (r + 1) * key_bits_per_round);
    }
    // After an even number of rounds R16 sits in the words of R0 and L16 in those of L0; the
    // output block is R16 L16 through the inverse of the initial permutation, which puts R16's
    // bits where L0's came from and L16's where R0's came from.
    for (int k = 0; k < 32; ++k) {
      const V l = word<V>(batch, layout.left[k]);
      set_word(batch, layout.left[k], word<V>(batch, layout.right[k]));
      set_word(batch, layout.right[k], l);
    }
    transpose<V>(batch);
  }
}

}  // namespace quillet::crypto::bitslice
