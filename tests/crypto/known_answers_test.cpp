// Standard known-answer vectors: the algorithms come from libgcrypt, these pin the handle wrapper
// and the modes and key lengths the system uses.
#include "crypto/base64.h"
#include "crypto/bytes.h"
#include "crypto/cipher_handle.h"
#include "crypto/digest.h"
#include "crypto/hex.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <string>

namespace quillet::crypto {
namespace {

// value() throws if a vector's hex fails to decode, so a typo in a table fails the test loudly.
std::string bytes_of(std::string_view hex) { return hex_decode(hex).value(); }
// Uppercase, so results compare directly with the vectors as written.
std::string upper_hex(std::string_view bytes) { return hex_encode(bytes, HexCase::upper); }

// Encrypts or decrypts hex input under algorithm/mode and returns uppercase hex.
std::string run(int algorithm, int mode, std::string_view key, std::string_view input, bool encrypt = true,
                std::string_view iv = {}) {
  // A fresh handle per call, so no key or CFB feedback state carries over from one vector to the
  // next.
  CipherHandle cipher(algorithm, mode);
  std::string data = bytes_of(input);
  const std::string key_bytes = bytes_of(key);
  const std::string iv_bytes = bytes_of(iv);
  EXPECT_TRUE(cipher.set_key(byte_span(key_bytes)));
  // ECB vectors pass no IV, so set_iv runs only for the CFB-8 cases.
  if (!iv.empty()) {
    EXPECT_TRUE(cipher.set_iv(byte_span(iv_bytes)));
  }
  // Encrypts or decrypts data in place. ECB inputs here are whole blocks: 8 bytes for DES and
  // Blowfish, 16 for AES.
  EXPECT_TRUE(encrypt ? cipher.encrypt(byte_span(data)) : cipher.decrypt(byte_span(data)));
  return upper_hex(data);
}

// Text input and its expected hex digest: lowercase for MD5 and uppercase for SHA-1, matching what
// each test compares against.
struct TextDigest {
  std::string input;
  std::string digest;
};

TEST(KnownAnswers, Md5Rfc1321Suite) {
  const TextDigest cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // md5_hex gives 32 lowercase hex digits, so the vectors are compared as written.
  for (const auto& c : cases) EXPECT_EQ(md5_hex(c.input), c.digest) << c.input;
  // Bytes below 16 and zero bytes are written with two digits.
  EXPECT_EQ(md5_hex(std::string(1, '\0')), "93b885adfe0da089cdf634904fd59f71");
}

// Pieces of every size around the 64-byte block, fed in order, give the digest of the whole.
TEST(KnownAnswers, Md5AccumulatorInPiecesEqualsOneCall) {
  std::string data;
  // i * 7 wraps into a byte: i = 37 gives 259, stored as 3. Many byte values therefore appear,
  // zero among them.
  for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7);
  // 1, 63, 64 and 65 sit on and around the 64-byte block, 999 leaves a one-byte tail, and 1000 is
  // a single update.
  for (const std::size_t piece : {1u, 63u, 64u, 65u, 999u, 1000u}) {
    Md5Accumulator md5;
    ASSERT_TRUE(md5.ok());
    for (std::size_t at = 0; at < data.size(); at += piece) {
      // substr clamps the last piece: with a piece of 64, the final update gets 1000 - 960 = 40
      // bytes.
      const std::string_view part = std::string_view(data).substr(at, piece);
      md5.update({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
    }
    EXPECT_EQ(md5.finish_hex(), md5_hex(data)) << piece;
  }
  // With no update at all, finish_hex must give the MD5 of zero bytes.
  Md5Accumulator empty;
  EXPECT_EQ(empty.finish_hex(), "d41d8cd98f00b204e9800998ecf8427e");
}

// The third case is a million 'a' characters, hashed in one call.
TEST(KnownAnswers, Sha1Fips180Examples) {
  const TextDigest cases[] = {
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  // sha1_digest returns the 20 raw digest bytes, and char_view lets them be hex-encoded.
  for (const auto& c : cases) EXPECT_EQ(upper_hex(char_view(sha1_digest(c.input))), c.digest);
}

// One hex input and its expected hex output under a fixed key or plaintext.
struct Pair {
  const char* in;
  const char* out;
};

// SP 800-17 variable-plaintext test: key 0101010101010101 (a weak key, which must be accepted).
constexpr Pair des_variable_plaintext[] = {
    {"8000000000000000", "95F8A5E5DD31D900"}, {"4000000000000000", "DD7F121CA5015619"},
    {"2000000000000000", "2E8653104F3834EA"}, {"1000000000000000", "4BD388FF6CD81D4F"},
    {"0800000000000000", "20B9E767B2FB1456"}, {"0400000000000000", "55579380D77138EF"},
    {"0200000000000000", "6CC5DEFAAF04512F"}, {"0100000000000000", "0D9F279BA5D87260"},
    {"0080000000000000", "D9031B0271BD5A0A"}, {"0040000000000000", "424250B37C3DD951"},
    {"0020000000000000", "B8061B7ECD9A21E5"}, {"0010000000000000", "F15D0F286B65BD28"},
    {"0008000000000000", "ADD0CC8D6E5DEBA1"}, {"0004000000000000", "E6D5F82752AD63D1"},
    {"0002000000000000", "ECBFE3BD3F591A5E"}, {"0001000000000000", "F356834379D165CD"},
    {"0000800000000000", "2B9F982F20037FA9"}, {"0000400000000000", "889DE068A16F0BE6"},
    {"0000200000000000", "E19E275D846A1298"}, {"0000100000000000", "329A8ED523D71AEC"},
    {"0000080000000000", "E7FCE22557D23C97"}, {"0000040000000000", "12A9F5817FF2D65D"},
    {"0000020000000000", "A484C3AD38DC9C19"}, {"0000010000000000", "FBE00A8A1EF8AD72"},
    {"0000008000000000", "750D079407521363"}, {"0000004000000000", "64FEED9C724C2FAF"},
    {"0000002000000000", "F02B263B328E2B60"}, {"0000001000000000", "9D64555A9A10B852"},
    {"0000000800000000", "D106FF0BED5255D7"}, {"0000000400000000", "E1652C6B138C64A5"},
    {"0000000200000000", "E428581186EC8F46"}, {"0000000100000000", "AEB5F5EDE22D1A36"},
    {"0000000080000000", "E943D7568AEC0C5C"}, {"0000000040000000", "DF98C8276F54B04B"},
    {"0000000020000000", "B160E4680F6C696F"}, {"0000000010000000", "FA0752B07D9C4AB8"},
    {"0000000008000000", "CA3A2B036DBC8502"}, {"0000000004000000", "5E0905517BB59BCF"},
    {"0000000002000000", "814EEB3B91D90726"}, {"0000000001000000", "4D49DB1532919C9F"},
    {"0000000000800000", "25EB5FC3F8CF0621"}, {"0000000000400000", "AB6A20C0620D1C6F"},
    {"0000000000200000", "79E90DBC98F92CCA"}, {"0000000000100000", "866ECEDD8072BB0E"},
    {"0000000000080000", "8B54536F2F3E64A8"}, {"0000000000040000", "EA51D3975595B86B"},
    {"0000000000020000", "CAFFC6AC4542DE31"}, {"0000000000010000", "8DD45A2DDF90796C"},
    {"0000000000008000", "1029D55E880EC2D0"}, {"0000000000004000", "5D86CB23639DBEA9"},
    {"0000000000002000", "1D1CA853AE7C0C5F"}, {"0000000000001000", "CE332329248F3228"},
    {"0000000000000800", "8405D1ABE24FB942"}, {"0000000000000400", "E643D78090CA4207"},
    {"0000000000000200", "48221B9937748A23"}, {"0000000000000100", "DD7C0BBD61FAFD54"},
    {"0000000000000080", "2FBC291A570DB5C4"}, {"0000000000000040", "E07C30D7E4E26E12"},
    {"0000000000000020", "0953E2258E8E90A1"}, {"0000000000000010", "5B711BC4CEEBF2EE"},
    {"0000000000000008", "CC083F1E6D9E85F6"}, {"0000000000000004", "D2FD8867D50D2DFE"},
    {"0000000000000002", "06E7EA22CE92708F"}, {"0000000000000001", "166B40B44ABA4BD6"},
};

// SP 800-17 variable-key test: plaintext 0000000000000000.
constexpr Pair des_variable_key[] = {
    {"8001010101010101", "95A8D72813DAA94D"}, {"4001010101010101", "0EEC1487DD8C26D5"},
    {"2001010101010101", "7AD16FFB79C45926"}, {"1001010101010101", "D3746294CA6A6CF3"},
    {"0801010101010101", "809F5F873C1FD761"}, {"0401010101010101", "C02FAFFEC989D1FC"},
    {"0201010101010101", "4615AA1D33E72F10"}, {"0180010101010101", "2055123350C00858"},
    {"0140010101010101", "DF3B99D6577397C8"}, {"0120010101010101", "31FE17369B5288C9"},
    {"0110010101010101", "DFDD3CC64DAE1642"}, {"0108010101010101", "178C83CE2B399D94"},
    {"0104010101010101", "50F636324A9B7F80"}, {"0102010101010101", "A8468EE3BC18F06D"},
    {"0101800101010101", "A2DC9E92FD3CDE92"}, {"0101400101010101", "CAC09F797D031287"},
    {"0101200101010101", "90BA680B22AEB525"}, {"0101100101010101", "CE7A24F350E280B6"},
    {"0101080101010101", "882BFF0AA01A0B87"}, {"0101040101010101", "25610288924511C2"},
    {"0101020101010101", "C71516C29C75D170"}, {"0101018001010101", "5199C29A52C9F059"},
    {"0101014001010101", "C22F0A294A71F29F"}, {"0101012001010101", "EE371483714C02EA"},
    {"0101011001010101", "A81FBD448F9E522F"}, {"0101010801010101", "4F644C92E192DFED"},
    {"0101010401010101", "1AFA9A66A6DF92AE"}, {"0101010201010101", "B3C1CC715CB879D8"},
    {"0101010180010101", "19D032E64AB0BD8B"}, {"0101010140010101", "3CFAA7A7DC8720DC"},
    {"0101010120010101", "B7265F7F447AC6F3"}, {"0101010110010101", "9DB73B3C0D163F54"},
    {"0101010108010101", "8181B65BABF4A975"}, {"0101010104010101", "93C9B64042EAA240"},
    {"0101010102010101", "5570530829705592"}, {"0101010101800101", "8638809E878787A0"},
    {"0101010101400101", "41B9A79AF79AC208"}, {"0101010101200101", "7A9BE42F2009A892"},
    {"0101010101100101", "29038D56BA6D2745"}, {"0101010101080101", "5495C6ABF1E5DF51"},
    {"0101010101040101", "AE13DBD561488933"}, {"0101010101020101", "024D1FFA8904E389"},
    {"0101010101018001", "D1399712F99BF02E"}, {"0101010101014001", "14C1D7C1CFFEC79E"},
    {"0101010101012001", "1DE5279DAE3BED6F"}, {"0101010101011001", "E941A33F85501303"},
    {"0101010101010801", "DA99DBBC9A03F379"}, {"0101010101010401", "B7FC92F91D8E92E9"},
    {"0101010101010201", "AE8E5CAA3CA04E85"}, {"0101010101010180", "9CC62DF43B6EED74"},
    {"0101010101010140", "D863DBB5C59A91A0"}, {"0101010101010120", "A1AB2190545B91D7"},
    {"0101010101010110", "0875041E64C570F7"}, {"0101010101010108", "5A594528BEBEF1CC"},
    {"0101010101010104", "FCDB3291DE21F0C0"}, {"0101010101010102", "869EFD7F9F265A09"},
};

// run checks set_key's result, so a refusal of key 0101010101010101 would fail here.
TEST(KnownAnswers, DesSp800_17VariablePlaintextAndKey) {
  for (const auto& [plain, cipher] : des_variable_plaintext) {
    // Each of the 64 single-bit plaintexts is encrypted, and the expected ciphertext is decrypted
    // back under the same key.
    EXPECT_EQ(run(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB, "0101010101010101", plain), cipher) << plain;
    EXPECT_EQ(run(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB, "0101010101010101", cipher, false), plain) << cipher;
  }
  // 56 keys walk one bit through the top seven bits of each byte. The lowest bit of every byte
  // stays 1, because DES treats it as parity.
  for (const auto& [key, cipher] : des_variable_key) {
    EXPECT_EQ(run(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB, key, "0000000000000000"), cipher) << key;
  }
}

TEST(KnownAnswers, AesFips197AppendixC) {
  struct Case {
    int algorithm;
    const char* key;
    const char* cipher;
  };
  const Case cases[] = {
      {GCRY_CIPHER_AES128, "000102030405060708090A0B0C0D0E0F", "69C4E0D86A7B0430D8CDB78070B4C55A"},
      {GCRY_CIPHER_AES192, "000102030405060708090A0B0C0D0E0F1011121314151617", "DDA97CA4864CDFE06EAF70A0EC0D7191"},
      {GCRY_CIPHER_AES256, "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
       "8EA2B7CA516745BFEAFC49904B496089"},
  };
  for (const auto& c : cases) {
    // The algorithm constant fixes the key length at 16, 24 or 32 bytes against one plaintext,
    // which is also decrypted back.
    EXPECT_EQ(run(c.algorithm, GCRY_CIPHER_MODE_ECB, c.key, "00112233445566778899AABBCCDDEEFF"), c.cipher);
    EXPECT_EQ(run(c.algorithm, GCRY_CIPHER_MODE_ECB, c.key, c.cipher, false), "00112233445566778899AABBCCDDEEFF");
  }
}

// CFB-8 feeds back one byte at a time, so the 18-byte input needs no padding to a block.
TEST(KnownAnswers, Aes192Cfb8Sp800_38A) {
  const char* key = "8E73B0F7DA0E6452C810F32B809079E562F8EAD2522C6B7B";
  const char* iv = "000102030405060708090A0B0C0D0E0F";
  const char* plain = "6BC1BEE22E409F96E93D7E117393172AAE2D";
  const char* cipher = "CDA2521EF0A905CA44CD057CBF0D47A0678A";
  // Decryption starts again from the same IV on a new handle, since run builds one handle per
  // call.
  EXPECT_EQ(run(GCRY_CIPHER_AES192, GCRY_CIPHER_MODE_CFB8, key, plain, true, iv), cipher);   // F.3.9
  EXPECT_EQ(run(GCRY_CIPHER_AES192, GCRY_CIPHER_MODE_CFB8, key, cipher, false, iv), plain);  // F.3.10
}

TEST(KnownAnswers, BlowfishPublishedEcbVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
  };
  for (const auto& c : cases) {
    // All keys here are 8 bytes, and each vector is checked in both directions.
    EXPECT_EQ(run(GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, c.key, c.plain), c.cipher) << c.key;
    EXPECT_EQ(run(GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, c.key, c.cipher, false), c.plain) << c.key;
  }
}

TEST(KnownAnswers, BlowfishSetKeyVectors) {
  // The published set_key test: the first n bytes of one key, plaintext FEDCBA9876543210.
  // The text cipher keys Blowfish with 20 bytes.
  const std::string key = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
  // 21 outputs, one for each key length from 4 to 24 bytes.
  const char* expected[] = {
      "BE1E639408640F05", "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
      "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4",
      "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B",
      "AFD5AED1C1BC96A8", "10851C0E3858DA9F", "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD",
      "05044B62FA52D080",
  };
  // key.substr(0, 2 * n) keeps 2n hex digits, which is n bytes. n = 4 takes F0E1D2C3 and expects
  // expected[0]; n = 24 takes the whole key and expects expected[20].
  for (std::size_t n = 4; n <= 24; ++n) {
    EXPECT_EQ(run(GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, key.substr(0, 2 * n), "FEDCBA9876543210"),
              expected[n - 4])
        << n << " key bytes";
  }
}

TEST(KnownAnswers, BlowfishCfb8AgainstIndependentImplementation) {
  // Blowfish CFB-8 has no published vectors; these were made once with PyCryptodome
  // (Blowfish, MODE_CFB, segment_size=8).
  struct Case {
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
  };
  // IVs are 8 bytes, one Blowfish block. The third key is 20 bytes, like the text cipher's, and
  // the second plaintext of 37 bytes is not a multiple of the block.
  const Case cases[] = {
      {"000102030405060708090A0B0C0D0E0F", "0001020304050607",
       "54686520717569636B2062726F776E20666F78206A756D7073206F76657220746865206C617A7920646F67",
       "D227F2AB37A4566A7945889AF8C6DEBA139A515F966503E0E59DF418622C93F5969EEFD04C8704399EAEB0"},
      {"0123456789ABCDEFF0E1D2C3B4A59687", "FEDCBA9876543210",
       "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F2021222324",
       "D0D52D7E5E261FCC9DCE4CB22402B38BE041FA64A1720878DE83663AE2E1F2C4F7921BDCB1"},
      {"A9993E364706816ABA3E25717850C26C9CD0D89D", "0000000000000000", "0000000000000000000000000000000000000000",
       "7081B6467116AD524CE1C16B30B3DDAF3A26ED9C"},
  };
  for (const auto& c : cases) {
    // Both directions start from the same IV, and CFB-8 keeps the output the same length as the
    // input.
    EXPECT_EQ(run(GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CFB8, c.key, c.plain, true, c.iv), c.cipher) << c.key;
    EXPECT_EQ(run(GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_CFB8, c.key, c.cipher, false, c.iv), c.plain) << c.key;
  }
}

TEST(KnownAnswers, Base64Rfc4648Section10) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  // Each pair is checked both ways. '=' pads the last group to four characters, as with 'f'
  // becoming 'Zg=='.
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(plain), encoded);
    EXPECT_EQ(base64_decode(encoded), plain);
  }
  // Every byte value survives, including the two characters beyond the letters and digits.
  std::string all;
  // All 256 byte values, zero and the high ones included, must survive a round trip.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
  // 0xFB 0xFF splits into the 6-bit groups 62, 63 and 60 (with two zero bits added), written '+',
  // '/' and '8', then one '=' for the missing byte.
  EXPECT_EQ(base64_encode("\xFB\xFF"), "+/8=");
}

TEST(KnownAnswers, Base64RefusesMalformedInput) {
  // Too few or too many '=', missing padding, data after padding, a newline, a space, '-', a
  // leading or inner '=', and non-ASCII bytes must each give nullopt rather than partial data.
  for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm9-", "=Zm9", "Zm=v", "\xA1\xA1Zg"}) {
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quillet::crypto
