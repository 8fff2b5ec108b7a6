// The strong text form through the text actions, and the header fields a hostile file may set.
#include "format/strong_format.h"
#include "format/text_actions.h"
#include "crypto/bytes.h"
#include "crypto/key_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillet::format {
namespace {

const std::string& seed() {
  static const std::string value = crypto::default_key_texts().key_seed;
  return value;
}

std::variant<std::string, TextFailure> decrypt(std::string_view text, std::string_view password) {
  return decrypt_request({text, password, password}, seed());
}

TEST(StrongText, RoundTripsAndToleratesWrapping) {
  const std::string plain = "强加密 strong\r\n第二行";
  const auto encrypted = encrypt_request({plain, "pw", "pw"}, TextCipher::aes, seed(), EncryptionFormat::strong);
  ASSERT_TRUE(std::holds_alternative<std::string>(encrypted));
  const std::string& text = std::get<std::string>(encrypted);
  EXPECT_TRUE(text.starts_with("QLT1:"));
  EXPECT_EQ(text.find_first_of(" \r\n"), std::string::npos);
  EXPECT_EQ(decrypt(text, "pw"), (std::variant<std::string, TextFailure>(plain)));
  // As a mail program wraps it: line breaks inside, spaces and breaks around.
  std::string wrapped = "\r\n  ";
  for (std::size_t at = 0; at < text.size(); at += 20) wrapped += text.substr(at, 20) + "\r\n";
  EXPECT_EQ(decrypt(wrapped + "  ", "pw"), (std::variant<std::string, TextFailure>(plain)));

  EXPECT_EQ(decrypt(text, "other"), (std::variant<std::string, TextFailure>(TextFailure::wrong_password)));
  const auto damaged = std::variant<std::string, TextFailure>(TextFailure::damaged);
  std::string changed = text;
  changed[changed.size() - 6] = changed[changed.size() - 6] == 'A' ? 'B' : 'A';
  EXPECT_EQ(decrypt(changed, "pw"), damaged);
  EXPECT_EQ(decrypt(text.substr(0, text.size() - 4), "pw"), damaged);
  EXPECT_EQ(decrypt(text + "AAAA", "pw"), damaged);
  EXPECT_EQ(decrypt("QLT1:not base64!", "pw"), damaged);
  EXPECT_EQ(decrypt("QLT1:", "pw"), damaged);

  // The compatible form is still the default, and still decrypts.
  const auto compatible = encrypt_request({plain, "pw", "pw"}, TextCipher::aes, seed());
  EXPECT_FALSE(std::get<std::string>(compatible).starts_with("QLT1:"));
  EXPECT_EQ(decrypt(std::get<std::string>(compatible), "pw"), (std::variant<std::string, TextFailure>(plain)));
}

TEST(StrongText, KnownAnswerTextDecrypts) {
  std::ifstream in(std::filesystem::path(QUILLET_TEST_DATA) / "strong-text.txt", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(decrypt(text, "密码pw"), (std::variant<std::string, TextFailure>("强加密的文本 strong text\r\n第二行")));
}

// A header whose checksum is right but whose fields are not one this version reads: a cost out of
// bounds would let a hostile file stall the machine or exhaust its memory.
TEST(StrongHeader, FieldsOutOfBoundsAreRefused) {
  const crypto::Key256 mac_key{};
  const auto header_with = [&](auto change) {
    strong::Header fields;
    change(fields);
    return strong::build_header(fields, mac_key).value();
  };
  EXPECT_TRUE(strong::parse_header(header_with([](strong::Header&) {})));
  EXPECT_TRUE(strong::parse_header(header_with([](strong::Header& h) { h.exponent = 16; })));
  EXPECT_TRUE(strong::parse_header(header_with([](strong::Header& h) { h.cost = {1048576, 16, 16}; })));
  EXPECT_TRUE(strong::parse_header(header_with([](strong::Header& h) { h.cost = {8192, 1, 1}; })));
  const std::function<void(strong::Header&)> refused[] = {
      [](strong::Header& h) { h.exponent = 15; },
      [](strong::Header& h) { h.exponent = 21; },
      [](strong::Header& h) { h.cost.memory_kib = 8191; },
      [](strong::Header& h) { h.cost.memory_kib = 1048577; },
      [](strong::Header& h) { h.cost.passes = 0; },
      [](strong::Header& h) { h.cost.passes = 17; },
      [](strong::Header& h) { h.cost.lanes = 0; },
      [](strong::Header& h) { h.cost.lanes = 17; },
  };
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_FALSE(strong::parse_header(header_with(refused[i]))) << i;
  }
}

}  // namespace
}  // namespace quillet::format
