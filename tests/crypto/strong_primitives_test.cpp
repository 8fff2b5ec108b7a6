// Known answers for the primitives of the strong format: Argon2id, HMAC-SHA-256, HKDF-SHA-256,
// SHA-256 and AES-256-GCM.
#include "crypto/aes_gcm.h"
#include "crypto/argon2.h"
#include "crypto/bytes.h"
#include "crypto/digest.h"
#include "crypto/hex.h"
#include "crypto/hkdf.h"
#include "crypto/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::crypto {
namespace {

std::string bytes_of(std::string_view hex) { return hex_decode(hex).value(); }
std::string hex_of(std::span<const std::uint8_t> bytes) { return hex_encode(char_view(bytes), HexCase::lower); }

// The reference implementation's test of version 0x13, and one with two lanes (threads).
TEST(StrongPrimitives, Argon2idKnownAnswers) {
  const std::string salt = "somesalt";
  struct Case {
    Argon2Cost cost;
    std::string tag;
  } const cases[] = {
      {{65536, 2, 1}, "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7"},
      {{8192, 3, 2}, "c51b619af24b07eea98efdb0d59cdc825d39d3778552f791c10d7cc5f24317dc"},
  };
  for (const auto& c : cases) {
    const auto tag = argon2id("password", byte_span(salt), c.cost);
    ASSERT_TRUE(tag);
    EXPECT_EQ(hex_of(*tag), c.tag) << c.cost.memory_kib << " " << c.cost.passes << " " << c.cost.lanes;
  }
  // A cost libgcrypt refuses is a value, not a crash.
  EXPECT_FALSE(argon2id("password", byte_span(salt), {8192, 1, 0}));
}

TEST(StrongPrimitives, HmacAndSha256KnownAnswers) {
  // RFC 4231, test case 2.
  const std::string key = "Jefe";
  const std::string data = "what do ya want for nothing?";
  EXPECT_EQ(hex_of(hmac_sha256(byte_span(key), byte_span(data)).value()),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // FIPS 180-2, "abc".
  EXPECT_EQ(hex_of(sha256_digest(byte_span(std::string_view("abc")))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// RFC 5869, test cases 1 and 3 (no salt, no info), and a length cut short of a block.
TEST(StrongPrimitives, HkdfRfc5869) {
  struct Case {
    std::string ikm, salt, info;
    std::size_t length;
    std::string okm;
  } const cases[] = {
      {std::string(22, '\x0b'), bytes_of("000102030405060708090a0b0c"), bytes_of("f0f1f2f3f4f5f6f7f8f9"), 42,
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {std::string(22, '\x0b'), "", "", 42,
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
      {std::string(22, '\x0b'), "", "", 5, "8da4e775a5"},
  };
  for (const auto& c : cases) {
    const auto okm = hkdf_sha256(byte_span(c.ikm), byte_span(c.salt), c.info, c.length);
    ASSERT_TRUE(okm);
    EXPECT_EQ(hex_of(*okm), c.okm);
  }
  EXPECT_FALSE(hkdf_sha256(byte_span(std::string_view("k")), {}, "", 255 * 32 + 1));
}

// The published AES-256 test cases 14 and 16 of GCM's authors, one cipher after the other on the same
// object, then the same data opened again, and refused with a changed tag or associated data.
TEST(StrongPrimitives, AesGcmKnownAnswers) {
  struct Case {
    std::string key, nonce, aad, plain, cipher, tag;
  } const cases[] = {
      {std::string(64, '0'), std::string(24, '0'), "", std::string(32, '0'), "cea7403d4d606b6e074ec5d3baf39d18",
       "d0d1c8a799996bf0265b98b5d48ab919"},
      {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
       "feedfacedeadbeeffeedfacedeadbeefabaddad2",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
       "57ba637b39",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a"
       "0abcc9f662",
       "76fc6ece0f4e1768cddf8853bb2d551b"},
  };
  for (const auto& c : cases) {
    const std::string key = bytes_of(c.key);
    const std::string nonce = bytes_of(c.nonce);
    const std::string aad = bytes_of(c.aad);
    AesGcm gcm(byte_span(key).first<gcm_key_size>());
    ASSERT_TRUE(gcm.ok());
    std::string data = bytes_of(c.plain);
    GcmTag tag{};
    ASSERT_TRUE(gcm.seal(byte_span(nonce).first<gcm_nonce_size>(), byte_span(aad), byte_span(data), tag));
    EXPECT_EQ(hex_encode(data, HexCase::lower), c.cipher);
    EXPECT_EQ(hex_of(tag), c.tag);

    std::string opened = data;
    EXPECT_TRUE(gcm.open(byte_span(nonce).first<gcm_nonce_size>(), byte_span(aad), byte_span(opened), tag));
    EXPECT_EQ(hex_encode(opened, HexCase::lower), c.plain);
    GcmTag bad_tag = tag;
    bad_tag[15] ^= 1;
    opened = data;
    EXPECT_FALSE(gcm.open(byte_span(nonce).first<gcm_nonce_size>(), byte_span(aad), byte_span(opened), bad_tag));
    opened = data;
    EXPECT_FALSE(gcm.open(byte_span(nonce).first<gcm_nonce_size>(), byte_span(std::string_view("x")),
                          byte_span(opened), tag));
  }
}

TEST(StrongPrimitives, RandomBytesDiffer) {
  std::vector<std::uint8_t> a(16), b(16);
  random_bytes(a);
  random_bytes(b);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quillet::crypto
