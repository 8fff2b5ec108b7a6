/*
 * Tests password key derivation under the built-in key seed, and the loading of key texts from
 * settings. The known answers pin each derived key text's length, its lack of zero bytes, its
 * verifier and its first 16 bytes. load_key_texts asks a lookup function for each setting by name.
 * It keeps a found value only when it is well formed, and otherwise falls back to the default,
 * which itself must pass the same checks.
 */
#include "crypto/digest.h"
#include "crypto/hex.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quillet::crypto {
namespace {

// A function-local static, so default_key_texts runs once and every test reads the same seed.
const std::string& seed() {
  static const std::string value = default_key_texts().key_seed;
  return value;
}

TEST(DeriveKeyText, KnownAnswersUnderTheBuiltInSeed) {
  // Made once with an independent implementation (Python, PyCryptodome's DES). They also pin the
  // built-in key seed block: a change to it breaks every file and text written before.
  struct Case {
    std::string password;
    std::size_t length;
    const char* verifier;
    const char* start;
  };
  const Case cases[] = {
      {"", 630, "612c0cb751750f1cf3c479fc1d655530", "F77627192A7A87F9B67EE30AAD834CA3"},
      {"password", 284, "65435242c9f8f8c1dfd3c3b8a285e817", "5F595052B9741D600258D369F9C9DC90"},
      {"中文密码", 49, "2453e4b4dfa431abd3f5d5e5ba72adb4", "E8DF6D226799512E720C70DD15BC8EE4"},
  };
  for (const auto& c : cases) {
    const std::string key = derive_key_text(c.password, seed());
    // The derived length depends on the password: 630, 284 and 49 bytes here.
    EXPECT_EQ(key.size(), c.length);
    EXPECT_EQ(key.find('\0'), std::string::npos);
    EXPECT_EQ(key_verifier(key), c.verifier);
    // Only the first 16 bytes are compared directly; the rest is checked through key_verifier.
    EXPECT_EQ(hex_encode(key.substr(0, 16), HexCase::upper), c.start);
  }
}

TEST(DeriveKeyText, ASealedSeedStartingWithZeroGivesTheEmptyKeyText) {
  // Found by search: under the built-in seed, "91" seals to a block whose first byte is zero.
  EXPECT_EQ(derive_key_text("91", seed()), "");
  EXPECT_EQ(key_verifier(""), md5_hex(""));
}

TEST(KeyTexts, DefaultsAreWellFormed) {
  const KeyTexts keys = default_key_texts();
  EXPECT_TRUE(is_key_seed(keys.key_seed));
  EXPECT_TRUE(is_hex_key_text(keys.recovery_key));
  EXPECT_TRUE(is_hex_key_text(keys.locker_key));
  EXPECT_NE(keys.recovery_key, keys.locker_key);
}

TEST(KeyTexts, LookedUpValuesAreUsedOnlyWhenWellFormed) {
  const std::string seed_value(1024, 'z');
  const std::string hex_value(1024, 'A');
  // std::less<> lets find take the string_view name without building a std::string.
  std::map<std::string, std::string, std::less<>> settings = {
      {"keyseed", seed_value}, {"recoverykey", hex_value}, {"lockerkey", std::string(1024, 'a')}};
  const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = settings.find(name);
    if (found == settings.end()) return std::nullopt;
    return found->second;
  };
  KeyTexts keys = load_key_texts(lookup);
  EXPECT_EQ(keys.key_seed, seed_value);
  EXPECT_EQ(keys.recovery_key, hex_value);
  EXPECT_EQ(keys.locker_key, default_key_texts().locker_key);  // lowercase hex is not well-formed

  // A seed is refused at 1023 or 1025 characters, in uppercase, or with a '-' in it.
  for (const std::string& bad : {std::string(1023, 'z'), std::string(1025, 'z'), std::string(1024, 'Z'),
                                 std::string(1023, 'z') + "-"}) {
    settings["keyseed"] = bad;
    EXPECT_EQ(load_key_texts(lookup).key_seed, default_key_texts().key_seed);
  }
  // With no settings the lookup returns nullopt, and the recovery key falls back to its default.
  settings.clear();
  EXPECT_EQ(load_key_texts(lookup).recovery_key, default_key_texts().recovery_key);
}

}  // namespace
}  // namespace quillet::crypto
