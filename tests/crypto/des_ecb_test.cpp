// Every DES engine against libgcrypt, on each engine this processor runs.
#include "crypto/cipher_handle.h"
#include "crypto/des_bitslice_engines.h"
#include "crypto/des_ecb.h"
#include "crypto/des_key_schedule.h"
#include "crypto/hex.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace quillet::crypto {
namespace {

using Key = std::array<std::uint8_t, 8>;
using Bytes = std::vector<std::uint8_t>;

// Gives each instantiated engine's tests their name suffix.
std::string engine_name(DesEngine engine) {
  switch (engine) {
    case DesEngine::gcrypt: return "gcrypt";
    case DesEngine::avx2: return "avx2";
    case DesEngine::avx512: return "avx512";
  }
  return "unknown";
}

// The engine's batch; libgcrypt has none, and is held to the widest.
std::size_t batch_bytes(DesEngine engine) {
  // Both gcrypt and avx512 are given avx512's batch size.
  return engine == DesEngine::avx2 ? detail::avx2_batch_bytes : detail::avx512_batch_bytes;
}

Bytes random_bytes(std::size_t n, std::mt19937_64& random) {
  Bytes bytes(n);
  // Each byte is the low 8 bits of one 64-bit draw.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

Key random_key(std::mt19937_64& random) {
  Key key{};
  for (auto& b : key) b = static_cast<std::uint8_t>(random());
  return key;
}

Key key_from_hex(const char* hex) {
  // value() throws on text that is not hex; every key in this file has 16 digits, which is 8
  // bytes.
  const auto bytes = hex_decode(hex).value();
  Key key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

// libgcrypt's DES-ECB of data, the reference.
Bytes reference(const Key& key, Bytes data, bool decrypt) {
  // data is taken by value, changed in place by libgcrypt, and returned, so the caller's buffer is
  // left alone.
  CipherHandle des(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB);
  EXPECT_TRUE(des.set_key(key));
  EXPECT_TRUE(decrypt ? des.decrypt(data) : des.encrypt(data));
  return data;
}

// The weak and semi-weak keys of DES, and the same with every parity bit flipped.
std::vector<Key> weak_and_semi_weak_keys() {
  // Sixteen keys, each followed by its copy with the low bit of every byte flipped: 32 keys in
  // all. That low bit is DES's parity bit, so each copy must give the same result as its original.
  const char* const keys[] = {
      "0101010101010101", "FEFEFEFEFEFEFEFE", "E0E0E0E0F1F1F1F1", "1F1F1F1F0E0E0E0E",  // weak
      "011F011F010E010E", "1F011F010E010E01", "01E001E001F101F1", "E001E001F101F101",  // semi-weak pairs
      "01FE01FE01FE01FE", "FE01FE01FE01FE01", "1FE01FE00EF10EF1", "E01FE01FF10EF10E",
      "1FFE1FFE0EFE0EFE", "FE1FFE1FFE0EFE0E", "E0FEE0FEF1FEF1FE", "FEE0FEE0FEF1FEF1",
  };
  std::vector<Key> result;
  for (const char* hex : keys) {
    result.push_back(key_from_hex(hex));
    Key flipped = result.back();
    for (auto& b : flipped) b ^= 1;
    result.push_back(flipped);
  }
  return result;
}

class DesEcbEngine : public ::testing::TestWithParam<DesEngine> {
protected:
  // Checks both directions of one key on one buffer against libgcrypt.
  static void expect_like_gcrypt(const Key& key, const Bytes& data, const std::string& what) {
    // The instantiation lists only available engines, so the engine asked for must be the one
    // used.
    DesEcb des(key, GetParam());
    ASSERT_EQ(des.engine(), GetParam());
    Bytes buffer = data;
    ASSERT_TRUE(des.encrypt(buffer)) << what;
    // Each direction is compared against libgcrypt on a fresh copy of the same data; decrypting
    // random data is as good a check as decrypting ciphertext.
    EXPECT_TRUE(buffer == reference(key, data, false)) << what << ", encrypting " << data.size() << " bytes";
    buffer = data;
    ASSERT_TRUE(des.decrypt(buffer)) << what;
    EXPECT_TRUE(buffer == reference(key, data, true)) << what << ", decrypting " << data.size() << " bytes";
  }
};

TEST_P(DesEcbEngine, TheStandardsKnownAnswerInEveryBlock) {
  // Key 133457799BBCDFF1 takes 0123456789ABCDEF to 85E813540F0AB405.
  const Key key = key_from_hex("133457799BBCDFF1");
  const auto plain = hex_decode("0123456789ABCDEF").value();
  const auto cipher = hex_decode("85E813540F0AB405").value();
  Bytes buffer;
  // ECB has no chaining, so each of the 1100 blocks (8800 bytes) must become the same cipher
  // block, wherever it falls in a batch or the tail.
  for (int i = 0; i < 1100; ++i) buffer.insert(buffer.end(), plain.begin(), plain.end());
  DesEcb des(key, GetParam());
  ASSERT_TRUE(des.encrypt(buffer));
  for (std::size_t at = 0; at < buffer.size(); at += 8) {
    ASSERT_EQ(std::string(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.begin() + static_cast<std::ptrdiff_t>(at) + 8), cipher)
        << "block " << at / 8;
  }
  ASSERT_TRUE(des.decrypt(buffer));
  for (std::size_t at = 0; at < buffer.size(); at += 8) {
    ASSERT_EQ(std::string(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.begin() + static_cast<std::ptrdiff_t>(at) + 8), plain);
  }
}

TEST_P(DesEcbEngine, MatchesGcryptOnRandomKeysAndLengths) {
  // A fixed seed, so a failure comes back on the next run; block counts run from 0 to 5000, the
  // empty buffer included.
  std::mt19937_64 random(20240613);
  for (int i = 0; i < 40; ++i) {
    const Key key = random_key(random);
    const std::size_t blocks = std::uniform_int_distribution<std::size_t>(0, 5000)(random);
    expect_like_gcrypt(key, random_bytes(8 * blocks, random), "random key " + std::to_string(i));
  }
}

TEST_P(DesEcbEngine, MatchesGcryptOnWeakAndSemiWeakKeys) {
  std::mt19937_64 random(7);
  // Three of the widest batches plus a 40-byte tail of five blocks.
  const Bytes data = random_bytes(3 * detail::avx512_batch_bytes + 40, random);
  for (const Key& key : weak_and_semi_weak_keys()) {
    expect_like_gcrypt(key, data, "key " + hex_encode(std::string(key.begin(), key.end()), HexCase::upper));
  }
}

TEST_P(DesEcbEngine, MatchesGcryptOnEveryTailLength) {
  // One whole batch then every number of blocks a batch can leave over, and the same without the
  // whole batch.
  std::mt19937_64 random(11);
  // Sizes below one batch are tails alone, and sizes from one batch up are a whole batch plus a
  // tail.
  const std::size_t batch = batch_bytes(GetParam());
  const Key key = random_key(random);
  const Bytes data = random_bytes(2 * batch, random);
  // One DesEcb serves every size, so nothing one call leaves behind may change the next.
  DesEcb des(key, GetParam());
  const Bytes encrypted = reference(key, data, false);
  for (std::size_t size = 0; size < 2 * batch; size += 8) {
    Bytes buffer(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
    ASSERT_TRUE(des.encrypt(buffer));
    // ECB encrypts each block on its own, so a shorter buffer's output must be the start of the
    // whole buffer's ciphertext.
    ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), encrypted.begin())) << size << " bytes";
    ASSERT_TRUE(des.decrypt(buffer));
    ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin())) << size << " bytes";
  }
}

TEST_P(DesEcbEngine, MatchesGcryptOnBuffersSharedOutOverThreads) {
  // Large enough for every core, with a batch count that does not divide evenly and a tail.
  std::mt19937_64 random(5);
  // 9 × 65536 + 56 bytes, which is 589,880 bytes.
  expect_like_gcrypt(random_key(random), random_bytes(9 * 65536 + 7 * 8, random), "a large buffer");
}

TEST_P(DesEcbEngine, RefusesPartialBlocks) {
  DesEcb des(Key{1, 2, 3, 4, 5, 6, 7, 8}, GetParam());
  // 4803 bytes is not a multiple of 8: both directions refuse, and the buffer is left exactly as
  // it was.
  Bytes buffer(8 * 600 + 3, 0x55);
  EXPECT_FALSE(des.encrypt(buffer));
  EXPECT_FALSE(des.decrypt(buffer));
  EXPECT_TRUE(buffer == Bytes(8 * 600 + 3, 0x55));
}

// Only the engines available_des_engines reports are tested, each named by engine_name.
INSTANTIATE_TEST_SUITE_P(Available, DesEcbEngine, ::testing::ValuesIn(available_des_engines()),
                         [](const ::testing::TestParamInfo<DesEngine>& engine) { return engine_name(engine.param); });

TEST(DesEngines, AnEngineTheProcessorLacksFallsBackToTheFastest) {
  EXPECT_EQ(available_des_engines().front(), DesEngine::gcrypt);
  // Asking for avx512 gives whatever fastest_des_engine names, on a processor with avx512 or
  // without it; gcrypt is kept as asked.
  EXPECT_EQ(DesEcb(Key{}, DesEngine::avx512).engine(), fastest_des_engine());
  EXPECT_EQ(DesEcb(Key{}, DesEngine::gcrypt).engine(), DesEngine::gcrypt);
}

TEST(DesRoundKeys, DecryptionTakesTheRoundKeysInReverse) {
  const Key key = key_from_hex("133457799BBCDFF1");
  // Going by the indexing below, the words are 16 rounds of 48 key bits each, round r's bit j at r
  // × 48 + j, and the second argument gives the rounds in reverse order.
  const auto encrypt = des_round_key_words(key, false);
  const auto decrypt = des_round_key_words(key, true);
  for (int r = 0; r < des_rounds; ++r) {
    for (int j = 0; j < des_round_key_bits; ++j) {
      ASSERT_EQ(encrypt[static_cast<std::size_t>(r * 48 + j)], decrypt[static_cast<std::size_t>((15 - r) * 48 + j)]);
    }
  }
  // The first round key of the standard's worked example: 000110 110000 001011 101111 111111
  // 000111 000001 110010.
  const std::string first = "000110110000001011101111111111000111000001110010";
  for (int j = 0; j < des_round_key_bits; ++j) {
    // A key bit of 1 is a word of all ones and a bit of 0 is a word of zero.
    EXPECT_EQ(encrypt[static_cast<std::size_t>(j)], first[static_cast<std::size_t>(j)] == '1' ? ~std::uint64_t{0} : 0u) << j;
  }
}

}  // namespace
}  // namespace quillet::crypto
