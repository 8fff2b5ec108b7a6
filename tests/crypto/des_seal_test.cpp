/*
 * Tests the DES seal layer from key folding upward: known answers, the sealed-size rule, round
 * trips and refused lengths on unseal, key bits that do not matter, the in-place and piecewise
 * forms, agreement between engines, and calls from several threads. The in-place tests size a
 * buffer with des_sealed_size and copy the data in at offset seal_header_size before sealing it
 * where it lies. DesUnsealer is built with the total sealed size and fed consecutive pieces in
 * order. It reports done once that many bytes have gone through.
 */
#include "crypto/bytes.h"
#include "crypto/des_seal.h"
#include "crypto/fold_key.h"
#include "crypto/hex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quillet::crypto {
namespace {

// Reproducible filler: the same n and seed always give the same bytes, each one the low eight bits
// of one mt19937 output.
std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (auto& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

TEST(FoldKey8, XorsEveryByteIntoItsPositionModuloEight) {
  using Folded = std::array<std::uint8_t, 8>;
  EXPECT_EQ(fold_key8(""), Folded{});
  EXPECT_EQ(fold_key8("abc"), (Folded{'a', 'b', 'c', 0, 0, 0, 0, 0}));
  // Byte i is XORed into position i mod 8: the ninth byte, 0x01, lands on 'A', and the sixteenth,
  // 0x08, lands on 'H'.
  EXPECT_EQ(fold_key8("ABCDEFGH\x01\x02\x03\x04\x05\x06\x07\x08"),
            (Folded{'A' ^ 1, 'B' ^ 2, 'C' ^ 3, 'D' ^ 4, 'E' ^ 5, 'F' ^ 6, 'G' ^ 7, 'H' ^ 8}));
  // A byte repeated eight positions apart cancels itself: 'a' at positions 0 and 8 gives 'a' ^ 'a'
  // = 0.
  EXPECT_EQ(fold_key8("abcdefgha"), (Folded{0, 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

TEST(DesSeal, KnownAnswers) {
  // Made once with an independent implementation of the layout (Python, PyCryptodome's DES).
  struct Case {
    std::string data;
    std::string key_text;
    const char* sealed;
  };
  const Case cases[] = {
      {"hello", "key text", "465455BC45E889B1F396D8C3B67356D9"},
      {"\x01", "", "99836B7171855620"},  // empty key text: an all-zero (weak) DES key
      {"0123456789abc", "密码密码密码密码密码", "B18AA39B96087D7E86B69269E69982D7D1EE435AC6A7C503"},
  };
  for (const auto& c : cases) {
    // Each case is checked both ways. value() throws if a fixture's hex fails to decode, so a typo
    // fails the test loudly.
    EXPECT_EQ(hex_encode(des_seal(c.data, c.key_text), HexCase::upper), c.sealed) << c.data;
    EXPECT_EQ(des_unseal(hex_decode(c.sealed).value(), c.key_text), c.data);
  }
}

TEST(DesSeal, SealedLengthIsTheNextMultipleOfEightAfterTheLengthField) {
  // The pairs fit a four-byte length field plus the data, rounded up to a multiple of eight: 1 + 4
  // = 5 gives 8, 4 + 4 = 8 stays 8, 5 + 4 = 9 gives 16, and 13 + 4 = 17 gives 24.
  const std::pair<std::size_t, std::size_t> sizes[] = {{1, 8}, {4, 8}, {5, 16}, {12, 16}, {13, 24}, {1024, 1032}};
  for (const auto& [n, t] : sizes) {
    EXPECT_EQ(des_sealed_size(n), t);
    EXPECT_EQ(des_seal(std::string(n, 'x'), "k").size(), t) << n;
  }
  EXPECT_EQ(des_sealed_size(20'971'520), 20'971'528u);
  // No data gives no output at all, not a block holding only the length field.
  EXPECT_EQ(des_sealed_size(0), 0u);
  EXPECT_EQ(des_seal("", "k"), "");
}

TEST(DesSeal, RoundTripsUnderTheSameKeyOnly) {
  // Sizes just below, at and above the points where the sealed size steps up to the next block.
  for (const std::size_t n : {1u, 3u, 4u, 5u, 8u, 11u, 12u, 13u, 1000u}) {
    const std::string data = random_bytes(n, static_cast<unsigned>(n));
    const std::string sealed = des_seal(data, "right key");
    EXPECT_EQ(des_unseal(sealed, "right key"), data) << n;
    // Under another key the result is an empty string, the same refusal as for a malformed length,
    // not garbled bytes.
    EXPECT_EQ(des_unseal(sealed, "wrong key"), "") << n;
  }
}

TEST(DesUnseal, RefusesBadLengthsWithoutDecrypting) {
  const std::string sealed = des_seal("twelve bytes", "k");  // 16 bytes
  EXPECT_EQ(des_unseal("", "k"), "");
  EXPECT_EQ(des_unseal(sealed.substr(0, 7), "k"), "");
  EXPECT_EQ(des_unseal(sealed + "x", "k"), "");
  // A whole extra block moves the data's end too far from the block's end.
  EXPECT_EQ(des_unseal(sealed + des_seal("more", "k"), "k"), "");
  // Cutting off the last block leaves the length field pointing past the end.
  EXPECT_EQ(des_unseal(sealed.substr(0, 8), "k"), "");
}

TEST(DesSeal, IgnoresTheMostSignificantBitOfEveryFoldedByte) {
  // After the bit reversal those bits are the ones DES uses as parity.
  const std::string key_a = "abcdefgh";
  const std::string key_b = "\xE1\x62\xE3\x64\xE5\x66\xE7\xE8";
  EXPECT_EQ(des_seal("same data", key_a), des_seal("same data", key_b));
  EXPECT_NE(des_seal("same data", key_a), des_seal("same data", "bbcdefgh"));  // a low bit matters
}

TEST(DesSeal, InPlaceAndPiecewiseEqualTheByteStringForms) {
  const std::string data = random_bytes(100, 7);
  const std::string sealed = des_seal(data, "key");

  std::string buffer(des_sealed_size(data.size()), '\0');
  std::copy(data.begin(), data.end(), buffer.begin() + seal_header_size);
  ASSERT_TRUE(des_seal_in_place(byte_span(buffer), data.size(), "key"));
  EXPECT_EQ(buffer, sealed);
  // 100 bytes of data need 104 sealed bytes, so a 96-byte span is refused.
  EXPECT_FALSE(des_seal_in_place(byte_span(buffer).first(96), data.size(), "key"));

  // Pieces of 8, 40 and 56 bytes give the data back in the same order.
  DesUnsealer unsealer("key", buffer.size());
  std::string plain;
  std::size_t offset = 0;
  // 8 + 40 + 56 = 104 covers the sealed buffer exactly, and each piece is a whole number of
  // blocks.
  for (const std::size_t piece : {8u, 40u, 56u}) {
    const auto out = unsealer.next(byte_span(buffer).subspan(offset, piece));
    ASSERT_TRUE(out);
    plain += char_view(*out);
    offset += piece;
  }
  EXPECT_TRUE(unsealer.done());
  EXPECT_EQ(plain, data);
  EXPECT_FALSE(unsealer.next(byte_span(buffer).first(8)));  // nothing is left to unseal
}

TEST(DesSeal, EveryEngineSealsAndUnsealsAlike) {
  // Sizes that leave a partial batch, and pieces that cut batches, on the way back.
  for (const std::size_t n : {70'000u, 600'001u}) {
    const std::string data = random_bytes(n, static_cast<unsigned>(n));
    std::string reference(des_sealed_size(n), '\0');
    std::copy(data.begin(), data.end(), reference.begin() + seal_header_size);
    ASSERT_TRUE(des_seal_in_place(byte_span(reference), n, "key", DesEngine::gcrypt));
    for (const DesEngine engine : available_des_engines()) {
      std::string sealed(des_sealed_size(n), '\0');
      std::copy(data.begin(), data.end(), sealed.begin() + seal_header_size);
      ASSERT_TRUE(des_seal_in_place(byte_span(sealed), n, "key", engine));
      // EXPECT_TRUE keeps a mismatch from printing hundreds of kilobytes of both strings.
      EXPECT_TRUE(sealed == reference) << n;
      DesUnsealer unsealer("key", sealed.size(), engine);
      std::string plain;
      // Pieces are 40,000 bytes with a shorter last one: 70,008 sealed bytes arrive as 40,000 then
      // 30,008.
      for (std::size_t at = 0; at < sealed.size(); at += 40'000) {
        const auto out = unsealer.next(byte_span(sealed).subspan(at, std::min<std::size_t>(40'000, sealed.size() - at)));
        ASSERT_TRUE(out);
        plain += char_view(*out);
      }
      EXPECT_TRUE(unsealer.done());
      EXPECT_TRUE(plain == data) << n;
    }
  }
}

TEST(DesSeal, ConcurrentCallsDoNotShareState) {
  const std::string data = random_bytes(4096, 3);
  const std::string expected_a = des_seal(data, "key a");
  const std::string expected_b = des_seal(data, "key b");
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Threads alternate keys by the parity of t + i, so different keys are in use at the same
        // moment.
        const bool a = (t + i) % 2 == 0;
        if (des_seal(data, a ? "key a" : "key b") != (a ? expected_a : expected_b)) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quillet::crypto
