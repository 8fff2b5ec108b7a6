#include "format/text_actions.h"
#include "format/text_cipher.h"
#include "crypto/key_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace quillet::format {
namespace {

class TextCipherTest : public ::testing::Test {
protected:
  // The text open_text gives; "<none>" when it does not open.
  std::string decrypt(std::string_view text, std::string_view password) {
    return open_text(text, password, keys_.key_seed).value_or("<none>");
  }
  std::string encrypt(std::string_view plain, std::string_view password, TextCipher cipher) {
    return encrypt_text(plain, password, cipher, keys_.key_seed);
  }

  crypto::KeyTexts keys_ = crypto::default_key_texts();
};

TEST_F(TextCipherTest, KnownAnswers) {
  // Made once with an independent implementation of both forms (Python, PyCryptodome).
  EXPECT_EQ(encrypt("明天见 see you", "password", TextCipher::aes),
            "RzZoQ4VZU8+RlH+00/0=65cffdc0ae447d1412f865cef1fb9b23|AES");
  EXPECT_EQ(encrypt("hello", "中文密码", TextCipher::blowfish), "adi0Rww=2453e4b4dfa431abd3f5d5e5ba72adb4|BLF");
  EXPECT_EQ(encrypt_text_legacy("secret", "password", 128, keys_.key_seed),
            "06000000000000001446DCBEC6B5B72CCEAF9CA24C812D2165cffdc0ae447d1412f865cef1fb9b23|128");
}

TEST_F(TextCipherTest, CurrentFormRoundTripsExactlyAsTyped) {
  for (const std::string plain : {"x", "  padded \xA1\xA1", "\r\n\r\n", "第一行\r\n第二行 | with a bar", "ab"}) {
    for (const auto cipher : {TextCipher::aes, TextCipher::blowfish}) {
      const std::string text = encrypt(plain, "pw", cipher);
      EXPECT_EQ(text.size(), 4 * ((plain.size() + 2) / 3) + 36);
      EXPECT_TRUE(text.ends_with(cipher == TextCipher::aes ? "|AES" : "|BLF"));
      EXPECT_EQ(decrypt(text, "pw"), plain);
    }
  }
}

TEST_F(TextCipherTest, OlderFormIsReadForEveryKeySize) {
  for (const int size : {128, 192, 256}) {
    const std::string text = encrypt_text_legacy("older form, 中文", "pw", size, keys_.key_seed);
    EXPECT_TRUE(text.ends_with("|" + std::to_string(size)));
    EXPECT_EQ(decrypt(text, "pw"), "older form, 中文") << size;
  }
  // The remembered password: protected with the recovery key text in place of a password.
  const std::string remembered = encrypt_text_legacy("my password", keys_.recovery_key, 128, keys_.key_seed);
  EXPECT_EQ(decrypt(remembered, keys_.recovery_key), "my password");
}

TEST_F(TextCipherTest, WrongPasswordShortAndForeignTextsDoNotOpen) {
  const std::string text = encrypt("secret", "pw", TextCipher::aes);
  for (const std::string& bad : {encrypt("secret", "other", TextCipher::aes), std::string(35, 'a'), std::string(""),
                                 std::string("just some text that was never encrypted")}) {
    EXPECT_EQ(decrypt(bad, "pw"), "<none>") << bad;
  }
  EXPECT_EQ(decrypt(text, "other"), "<none>");
}

TEST_F(TextCipherTest, DamagedBodiesWithTheRightVerifierOpenToAWrongOrEmptyText) {
  const std::string text = encrypt("twelve bytes", "pw", TextCipher::blowfish);  // 16 base64 characters
  const std::string tail = text.substr(text.size() - 36);
  // A lower-case marker is read as the older form with key size 0.
  std::string lower_marker = text;
  lower_marker.replace(lower_marker.size() - 3, 3, "blf");
  EXPECT_EQ(decrypt(lower_marker, "pw"), "");
  // Cut by whole base64 groups: CFB-8 decrypts the shortened body to the start of the text.
  EXPECT_EQ(decrypt(text.substr(0, 8) + tail, "pw"), "twelve");
  // Not base64 any more: empty.
  EXPECT_EQ(decrypt(text.substr(0, 7) + tail, "pw"), "");
  // No body at all: the empty text of an empty encryption.
  EXPECT_EQ(decrypt(tail, "pw"), "");
  EXPECT_EQ(decrypt(encrypt("", "pw", TextCipher::aes), "pw"), "");
  std::string legacy = encrypt_text_legacy("abc", "pw", 128, keys_.key_seed);
  legacy[20] = 'z';
  EXPECT_EQ(decrypt(legacy, "pw"), "");
}

TEST_F(TextCipherTest, TheEmptyDerivedKeyTextWorks) {
  for (const auto cipher : {TextCipher::aes, TextCipher::blowfish}) {
    EXPECT_EQ(decrypt(encrypt("under no key", "91", cipher), "91"), "under no key");
  }
  EXPECT_EQ(decrypt(encrypt_text_legacy("under no key", "91", 128, keys_.key_seed), "91"), "under no key");
}

// The checks come in their order, then the password, then the text itself; each says why it failed.
TEST_F(TextCipherTest, RequestsSayWhyTheyFailed) {
  const std::string text = encrypt("secret", "pw", TextCipher::blowfish);
  const std::string damaged = text.substr(0, 7) + text.substr(text.size() - 36);
  using Result = std::variant<std::string, TextFailure>;
  struct Case {
    TextRequest request;
    Result encrypted;  // the failure of encrypt_request, or "" for a text
    Result decrypted;
  };
  const Case cases[] = {
      {{text, "", "pw"}, TextFailure::no_password, TextFailure::no_password},
      {{" ", "pw", ""}, TextFailure::no_password, TextFailure::no_password},
      {{" ", "pw", "other"}, TextFailure::passwords_differ, TextFailure::passwords_differ},
      {{" \xA1\xA1 ", "pw", "pw"}, TextFailure::no_text, TextFailure::no_text},
      {{text, "other", "other"}, "", TextFailure::wrong_password},
      {{damaged, "pw", "pw"}, "", TextFailure::nothing_decrypted},
      {{text, "pw", "pw"}, "", std::string("secret")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.request.text) + " " + std::string(c.request.password));
    const Result encrypted = encrypt_request(c.request, TextCipher::aes, keys_.key_seed);
    if (std::holds_alternative<std::string>(c.encrypted)) {
      ASSERT_TRUE(std::holds_alternative<std::string>(encrypted));
      EXPECT_EQ(decrypt(std::get<std::string>(encrypted), c.request.password), c.request.text);
    } else {
      EXPECT_EQ(encrypted, c.encrypted);
    }
    EXPECT_EQ(decrypt_request(c.request, keys_.key_seed), c.decrypted);
  }
}

}  // namespace
}  // namespace quillet::format
