/*
 * Checks two text ciphers against fixed answers, round trips and their refusals. aes_hex writes a
 * 16-hex-digit field holding the text's byte count, then 32 hex digits per 16-byte block. cfb_b64
 * writes Base64 of a ciphertext exactly as long as its data. Known answers pin the byte layout.
 * The other cases pin lengths, key handling and the empty results given for bad input or an
 * unsupported key size or cipher.
 */
#include "crypto/aes_hex.h"
#include "crypto/base64.h"
#include "crypto/cfb_b64.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::crypto {
namespace {

// The length field is the byte count with its low byte first: "hello world" is 11 bytes, which
// gives "0B" and then fourteen zeros.
TEST(AesHex, KnownAnswers) {
  // Made once with an independent implementation of the layout (Python, PyCryptodome's AES).
  struct Case {
    std::string text;
    std::string key_text;
    int key_size;
    const char* hex;
  };
  // The second case is exactly 16 bytes and gets one block (16 + 32 = 48 hex digits), so a full
  // last block adds no padding block.
  const Case cases[] = {
      {"hello world", "key text", 128, "0B00000000000000F1F3506F7F5D4CF2B29867662195C84A"},
      {"0123456789abcdef", "a longer key text of more than 32 bytes", 192,
       "100000000000000088338308F5C9E677D885746E2EE9DB4B"},
      {"你好，世界", "k", 256, "0A000000000000005A5C546625FB7652040F3D6B91A6394D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aes_hex_encrypt(c.text, c.key_text, c.key_size), c.hex);
    EXPECT_EQ(aes_hex_decrypt(c.hex, c.key_text, c.key_size), c.text);
  }
}

// 16 digits of length plus 32 per started block: 1 to 16 bytes give 16 + 32 = 48, and 17 bytes
// give 16 + 64 = 80.
TEST(AesHex, LengthIsSixteenPlus32PerBlock) {
  EXPECT_EQ(aes_hex_encrypt("", "any key", 128), "0000000000000000");
  EXPECT_EQ(aes_hex_encrypt("", "other", 256), "0000000000000000");
  for (const std::size_t n : {1u, 15u, 16u}) EXPECT_EQ(aes_hex_encrypt(std::string(n, 'a'), "k", 128).size(), 48u);
  EXPECT_EQ(aes_hex_encrypt(std::string(17, 'a'), "k", 128).size(), 80u);
}

TEST(AesHex, RoundTripsForEveryKeySizeAndRefusesOthers) {
  const std::string text = "line one\r\n第二行 with 17+ bytes";
  for (const int size : {128, 192, 256}) {
    const std::string hex = aes_hex_encrypt(text, "a key text", size);
    EXPECT_EQ(aes_hex_decrypt(hex, "a key text", size), text) << size;
    EXPECT_NE(aes_hex_decrypt(hex, "another key", size), text) << size;
  }
  // Any size other than 128, 192 or 256 gives an empty string, both when encrypting and when
  // decrypting.
  EXPECT_EQ(aes_hex_encrypt(text, "k", 100), "");
  EXPECT_EQ(aes_hex_decrypt(aes_hex_encrypt(text, "k", 128), "k", 100), "");
}

TEST(AesHex, KeyIsTheZeroFilledStartOfTheKeyText) {
  // Only the first 16 bytes count at size 128; a short key text is zero-filled.
  EXPECT_EQ(aes_hex_encrypt("t", "0123456789abcdefIGNORED", 128), aes_hex_encrypt("t", "0123456789abcdef", 128));
  EXPECT_EQ(aes_hex_encrypt("t", "ab", 128), aes_hex_encrypt("t", std::string("ab\0\0", 4), 128));
  // At 192 the key is 24 bytes, so a 17th byte of key text changes the result, though it would not
  // at 128.
  EXPECT_NE(aes_hex_encrypt("t", "0123456789abcdefX", 192), aes_hex_encrypt("t", "0123456789abcdef", 192));
}

TEST(AesHex, DecryptReadsEitherCaseAndIgnoresTheStoredLength) {
  const std::string hex = aes_hex_encrypt("abc", "k", 128);
  std::string lower = hex;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(aes_hex_decrypt(lower, "k", 128), "abc");
  // The first 16 digits are replaced by "FF" and zeros, yet the decrypted text stays "abc". The
  // output does not depend on the stored count.
  EXPECT_EQ(aes_hex_decrypt("FF00000000000000" + hex.substr(16), "k", 128), "abc");
}

TEST(AesHex, MalformedInputGivesAnEmptyResult) {
  const std::string hex = aes_hex_encrypt("abc", "k", 128);
  // In order: no length field, a short field, a half block (46 digits), extra digits, a non-hex
  // pair inside the data, and non-ASCII bytes after valid hex.
  for (const std::string& bad : {std::string(""), std::string("00"), hex.substr(0, 46), hex + "00",
                                 hex.substr(0, 20) + "zz" + hex.substr(22), hex + "\xA1\xA1"}) {
    EXPECT_EQ(aes_hex_decrypt(bad, "k", 128), "") << bad;
  }
  EXPECT_EQ(aes_hex_decrypt("0000000000000000", "k", 128), "");  // no blocks: the empty text
}

TEST(CfbB64, KnownAnswers) {
  // Made once with an independent implementation (Python, PyCryptodome: SHA-1 key, ECB of a zero
  // block as initial vector, MODE_CFB with segment_size=8).
  struct Case {
    std::string data;
    std::string key_text;
    int cipher;
    const char* base64;
  };
  const Case cases[] = {
      {"hello world", "key text", cipher_blowfish, "5Y+BqkBFXCvqQ6U="},
      {"hello world", "key text", cipher_aes, "p5zBkFPg0QCj60Q="},
      {"你好，世界", "中文", cipher_blowfish, "XR+tEu5JaxXgkg=="},
      {"abc", "", cipher_aes, "RNbs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cfb_b64_encrypt(c.data, c.key_text, c.cipher), c.base64);
    EXPECT_EQ(cfb_b64_decrypt(c.base64, c.key_text, c.cipher), c.data);
  }
}

// Base64 turns 1, 2 and 3 bytes into four characters padded with "==", "=" and nothing, so the
// padding shows the ciphertext is as long as the data.
TEST(CfbB64, CiphertextHasTheDataLengthAndExtendsAsAPrefix) {
  EXPECT_EQ(cfb_b64_encrypt("a", "k", cipher_aes).substr(2), "==");
  EXPECT_EQ(cfb_b64_encrypt("ab", "k", cipher_aes).substr(3), "=");
  EXPECT_EQ(cfb_b64_encrypt("abc", "k", cipher_aes).find('='), std::string::npos);
  for (const int cipher : {cipher_blowfish, cipher_aes}) {
    const std::string data = "a text of some forty bytes, give or take";
    const std::string whole = *base64_decode(cfb_b64_encrypt(data, "key", cipher));
    ASSERT_EQ(whole.size(), data.size());
    // Encrypting a prefix of the data gives the same prefix of the ciphertext, including at the 8-
    // and 16-byte block edges.
    for (const std::size_t n : {1u, 7u, 8u, 9u, 16u, 17u}) {
      EXPECT_EQ(*base64_decode(cfb_b64_encrypt(data.substr(0, n), "key", cipher)), whole.substr(0, n)) << n;
    }
  }
}

TEST(CfbB64, RoundTripsOnlyWithTheSameKeyAndCipher) {
  const std::string data(1000, '\x80');
  for (const int cipher : {cipher_blowfish, cipher_aes}) {
    const std::string text = cfb_b64_encrypt(data, "key", cipher);
    EXPECT_EQ(cfb_b64_decrypt(text, "key", cipher), data);
    EXPECT_NE(cfb_b64_decrypt(text, "kez", cipher), data);
    // The wrong cipher is the other of the two constants, so each cipher is also checked against
    // the other's output.
    EXPECT_NE(cfb_b64_decrypt(text, "key", cipher == cipher_aes ? cipher_blowfish : cipher_aes), data);
  }
}

TEST(CfbB64, RefusesEmptyInputUnknownCiphersAndMalformedBase64) {
  EXPECT_EQ(cfb_b64_encrypt("", "k", cipher_aes), "");
  EXPECT_EQ(cfb_b64_decrypt("", "k", cipher_aes), "");
  // Cipher values other than cipher_blowfish and cipher_aes, here 2 and 0, give an empty result,
  // as do Base64 strings of bad length or with a bad character.
  EXPECT_EQ(cfb_b64_encrypt("data", "k", 2), "");
  EXPECT_EQ(cfb_b64_decrypt("ZGF0YQ==", "k", 0), "");
  EXPECT_EQ(cfb_b64_decrypt("ZGF0YQ=", "k", cipher_aes), "");
  EXPECT_EQ(cfb_b64_decrypt("ZG*0", "k", cipher_blowfish), "");
}

}  // namespace
}  // namespace quillet::crypto
