#include "format/file_cipher.h"
#include "format/file_format.h"
#include "crypto/bytes.h"
#include "crypto/des_seal.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"
#include "support/temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

namespace quillet::core {
namespace {

using platform::Icon;
using Check = std::variant<int, PasswordCheckFailure>;

const std::string& seed() {
  static const std::string value = crypto::default_key_texts().key_seed;
  return value;
}

std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
  return bytes;
}

// A box as the tests expect it: text and icon; every box of these operations is an OK box with
// the standard caption.
using Box = std::pair<std::string, Icon>;

Box box(std::string text, Icon icon) { return {std::move(text), icon}; }

class FileCipher : public TempFolder {
protected:
  std::vector<Box> shown() const {
    std::vector<Box> result;
    for (const auto& b : boxes_.shown()) {
      EXPECT_EQ(b.caption, "信息：");
      EXPECT_EQ(b.buttons, platform::Buttons::ok);
      result.emplace_back(b.text, b.icon);
    }
    return result;
  }

  FileCipherServices services() { return {files_, boxes_, seed()}; }

  bool encrypt(const std::string& from, const std::string& to, const std::string& password = "pw") {
    return encrypt_file(services(), path(from), path(to), password);
  }
  // The batch job's way: the password check first, then its message or the decryption.
  bool decrypt(const std::string& from, const std::string& to, const std::string& password = "pw") {
    const Check check = check_file_password(services(), path(from), password);
    if (const auto* failure = std::get_if<PasswordCheckFailure>(&check)) {
      show_check_failure(boxes_, *failure);
      return false;
    }
    return decrypt_file(services(), path(from), path(to), password, std::get<int>(check));
  }
  std::string verifier(const std::string& password = "pw") {
    return crypto::key_verifier(crypto::derive_key_text(password, seed()));
  }
  static std::string gcrypt_seal(const std::string& data, const std::string& password = "pw") {
    std::string sealed(crypto::des_sealed_size(data.size()), '\0');
    std::copy(data.begin(), data.end(), sealed.begin() + crypto::seal_header_size);
    EXPECT_TRUE(crypto::des_seal_in_place(crypto::byte_span(sealed), data.size(),
                                          crypto::derive_key_text(password, seed()), crypto::DesEngine::gcrypt));
    return sealed;
  }
};

TEST_F(FileCipher, SmallFilesHaveOneSealedChunkThenTheTrailer) {
  for (const std::size_t n : {1u, 4u, 5u, 13u}) {
    const std::string plain = pattern(n);
    write("plain", plain);
    ASSERT_TRUE(encrypt("plain", "plain.nef"));
    const std::string key = crypto::derive_key_text("pw", seed());
    EXPECT_EQ(read("plain.nef"), crypto::des_seal(plain, key) + verifier() + "01") << n;
    ASSERT_TRUE(decrypt("plain.nef", "back"));
    EXPECT_EQ(read("back"), plain);
  }
  EXPECT_EQ(std::filesystem::file_size(path("plain.nef")), 24u + 34u);
  EXPECT_TRUE(shown().empty());
}

TEST_F(FileCipher, RoundTripsAroundTheChunkSize) {
  struct Case {
    std::int64_t plain;
    std::int64_t encrypted;
    const char* count;
  };
  // A chunk holds 20 MiB of the plain file and is sealed into 20 MiB + 8 bytes; the trailer has 34.
  constexpr std::size_t chunk = 20'971'520;
  const Case cases[] = {
      {20'971'520, 20'971'562, "01"},
      {20'971'521, 20'971'570, "02"},
  };
  for (const auto& c : cases) {
    const std::string plain = pattern(static_cast<std::size_t>(c.plain));
    write("big", plain);
    ASSERT_TRUE(encrypt("big", "big.nef"));
    const std::string encrypted = read("big.nef");
    EXPECT_EQ(static_cast<std::int64_t>(encrypted.size()), c.encrypted);
    EXPECT_EQ(encrypted.substr(encrypted.size() - 2), c.count);
    // The same bytes as every chunk sealed through libgcrypt alone.
    std::string expected;
    for (std::size_t at = 0; at < plain.size(); at += chunk) expected += gcrypt_seal(plain.substr(at, chunk));
    EXPECT_TRUE(encrypted.substr(0, encrypted.size() - 34) == expected) << c.plain;
    ASSERT_TRUE(decrypt("big.nef", "back"));
    EXPECT_TRUE(read("back") == plain) << c.plain;
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(FileCipher, EncryptionIsDeterministicAndTheVerifierDependsOnlyOnThePassword) {
  write("a", "first file");
  write("b", "second, longer file");
  ASSERT_TRUE(encrypt("a", "a1.nef"));
  ASSERT_TRUE(encrypt("a", "a2.nef"));
  ASSERT_TRUE(encrypt("b", "b.nef"));
  EXPECT_EQ(read("a1.nef"), read("a2.nef"));
  EXPECT_EQ(read("a1.nef").substr(read("a1.nef").size() - 34, 32), read("b.nef").substr(read("b.nef").size() - 34, 32));
}

TEST_F(FileCipher, EmptySourceRoundTrips) {
  write("empty", "");
  ASSERT_TRUE(encrypt("empty", "empty.nef"));
  EXPECT_EQ(read("empty.nef"), verifier() + "00");
  EXPECT_EQ(check_file_password(services(), path("empty.nef"), "pw"), Check(0));
  write("out", "old content");
  ASSERT_TRUE(decrypt("empty.nef", "out"));
  EXPECT_EQ(read("out"), "");
  EXPECT_TRUE(shown().empty());
}

TEST_F(FileCipher, TheEmptyDerivedKeyTextWorks) {
  ASSERT_EQ(crypto::derive_key_text("91", seed()), "");
  write("plain", "sealed under an all-zero DES key");
  ASSERT_TRUE(encrypt("plain", "plain.nef", "91"));
  ASSERT_TRUE(decrypt("plain.nef", "back", "91"));
  EXPECT_EQ(read("back"), "sealed under an all-zero DES key");
}

TEST_F(FileCipher, SourcesOver99ChunksAreRefusedBeforeAnyTargetExists) {
  for (const std::int64_t size : {std::int64_t{2'076'180'481}, std::int64_t{5} << 30}) {  // 99 chunks and a byte
    write("huge", "");
    std::filesystem::resize_file(path("huge"), static_cast<std::uintmax_t>(size));  // sparse
    EXPECT_FALSE(encrypt("huge", "huge.nef"));
  }
  EXPECT_EQ(names(), std::set<std::string>{"huge"});
  const auto refused = box("请不要尝试加密超过2G的大文件，这并没有被严格的检测过！", Icon::information);
  EXPECT_EQ(shown(), (std::vector{refused, refused}));
}

TEST_F(FileCipher, EncryptionFailuresShowTheirMessageAndLeaveNothingBehind) {
  write("plain", "data");
  write("plain.nef", "existing target");
  EXPECT_FALSE(encrypt("missing", "plain.nef"));
  EXPECT_FALSE(encrypt("plain", "no such folder/plain.nef"));
  EXPECT_FALSE(encrypt("plain", "plain"));    // the source itself
  EXPECT_FALSE(encrypt("plain", "./plain"));  // the same file, spelled differently
  std::filesystem::create_directory(path("folder.nef"));
  EXPECT_FALSE(encrypt("plain", "folder.nef"));  // the finished output cannot take a folder's place
  EXPECT_EQ(shown(), (std::vector{
                                box("打开原始文件出错，请确认它没有被锁定", Icon::none),
                                box("创建临时文件失败，请确认有此文件夹的读写权限！", Icon::error),
                                box("创建临时文件失败，请确认有此文件夹的读写权限！", Icon::error),
                                box("创建临时文件失败，请确认有此文件夹的读写权限！", Icon::error),
                                box("创建临时文件失败，请确认有此文件夹的读写权限！", Icon::error),
                            }));
  EXPECT_EQ(read("plain"), "data");
  EXPECT_EQ(read("plain.nef"), "existing target");
  EXPECT_EQ(names(), (std::set<std::string>{"plain", "plain.nef", "folder.nef"}));
}

TEST_F(FileCipher, PathsAreTrimmedOfAsciiAndFullWidthSpaces) {
  write("plain", "data");
  ASSERT_TRUE(encrypt_file(services(), "  " + path("plain") + "\xA1\xA1", "\xA1\xA1" + path("plain.nef") + " ", "pw"));
  EXPECT_TRUE(decrypt("plain.nef", "back"));
}

TEST_F(FileCipher, AWrongPasswordIsOneMessageAndWritesNothing) {
  write("plain", "data");
  ASSERT_TRUE(encrypt("plain", "plain.nef"));
  write("out", "existing");
  EXPECT_EQ(check_file_password(services(), path("plain.nef"), "wrong"), Check(PasswordCheckFailure::wrong_password));
  EXPECT_TRUE(shown().empty()) << "the check shows nothing itself";
  EXPECT_FALSE(decrypt("plain.nef", "out", "wrong"));
  EXPECT_EQ(shown(), std::vector{box("您输入的密码错误！请重新输入或者尝试密码找回！", Icon::warning)});
  EXPECT_EQ(read("out"), "existing");
}

// Only a file that ends in 32 hexadecimal digits and two decimal digits can have a wrong password;
// any other is damaged or not an encrypted file, and one that cannot be read says so.
TEST_F(FileCipher, ThePasswordCheckTellsAWrongPasswordFromABadFile) {
  const std::string chunk = crypto::des_seal("x", crypto::derive_key_text("pw", seed()));
  std::string upper = verifier();
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper, verifier());
  std::string not_hex = verifier();
  not_hex[7] = 'g';
  const auto wrong = PasswordCheckFailure::wrong_password;
  const auto bad = PasswordCheckFailure::not_encrypted;
  const auto unread = PasswordCheckFailure::not_opened;
  const std::pair<std::string, Check> cases[] = {
      {chunk + verifier() + "01", Check(1)},
      {chunk + verifier("other") + "01", wrong},
      {chunk + upper + "01", wrong},  // hexadecimal, but the comparison is exact
      {chunk + verifier() + "1x", bad},
      {chunk + verifier() + "ab", bad},
      {chunk + verifier() + " 1", bad},
      {chunk + not_hex + "01", bad},
      {chunk + verifier() + "01" + "\n", bad},  // a line end added by a text editor
      {verifier(), bad},                         // 32 bytes: no room for a trailer
      {"", bad},
      {std::string(4000, '\xFF'), bad},  // a photo renamed
  };
  for (const auto& [content, expected] : cases) {
    write("file.nef", content);
    EXPECT_EQ(check_file_password(services(), path("file.nef"), "pw"), expected) << testing::PrintToString(content);
  }
  std::filesystem::create_directory(path("folder.nef"));
  EXPECT_EQ(check_file_password(services(), path("missing.nef"), "pw"), Check(unread));
  EXPECT_EQ(check_file_password(services(), path("folder.nef"), "pw"), Check(unread));
  EXPECT_TRUE(shown().empty());

  for (const auto failure : {wrong, bad, unread}) show_check_failure(boxes_, failure);
  EXPECT_EQ(shown(), (std::vector{box("您输入的密码错误！请重新输入或者尝试密码找回！", Icon::warning),
                                  box("文件损坏了...", Icon::error),
                                  box("打开原始文件出错，请确认它没有被锁定", Icon::none)}));
}

TEST_F(FileCipher, DamagedFilesFailWithoutTouchingTheTarget) {
  const std::string key = crypto::derive_key_text("pw", seed());
  const std::string chunk = crypto::des_seal(pattern(100), key);  // 104 bytes
  std::string damaged_length = chunk;
  damaged_length[2] ^= 0x01;
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"damaged length field", damaged_length + verifier() + "01"},
      {"count too large", chunk + verifier() + "02"},
      {"last chunk not whole blocks", chunk + "abc" + verifier() + "01"},
      {"count 0 with chunks", chunk + verifier() + "00"},
  };
  for (const auto& c : cases) {
    boxes_.clear();
    write("bad.nef", c.content);
    write("out", "precious");
    EXPECT_FALSE(decrypt("bad.nef", "out")) << c.name;
    ASSERT_EQ(shown().size(), 1u) << c.name;
    EXPECT_EQ(read("out"), "precious") << c.name;
    EXPECT_EQ(names(), (std::set<std::string>{"bad.nef", "out"})) << c.name;
  }
}

TEST_F(FileCipher, DamageOutsideTheLengthFieldGarblesOneBlockUnnoticed) {
  const std::string plain = pattern(100);
  write("plain", plain);
  ASSERT_TRUE(encrypt("plain", "plain.nef"));
  std::string encrypted = read("plain.nef");
  encrypted[50] ^= 0x01;  // plain bytes 44 to 51 share that DES block
  write("plain.nef", encrypted);
  ASSERT_TRUE(decrypt("plain.nef", "back"));
  const std::string back = read("back");
  EXPECT_EQ(back.substr(0, 44), plain.substr(0, 44));
  EXPECT_NE(back.substr(44, 8), plain.substr(44, 8));
  EXPECT_EQ(back.substr(52), plain.substr(52));
}

TEST_F(FileCipher, ACountSmallerThanTheChunksFailsWithBoundedMemory) {
  // Two chunks read as one: the "last" chunk spans both and its length field does not fit it.
  const std::string key = crypto::derive_key_text("pw", seed());
  const std::string chunks = crypto::des_seal(pattern(chunk_size), key) + crypto::des_seal("tail", key);
  write("bad.nef", chunks + verifier() + "01");
  EXPECT_FALSE(decrypt("bad.nef", "out"));
  EXPECT_EQ(shown(), (std::vector{box("解密过程中出错,解密进程失败！", Icon::none)}));
  EXPECT_FALSE(std::filesystem::exists(path("out")));
}

TEST_F(FileCipher, ALastChunkLargerThanAFullChunkStillDecrypts) {
  const std::string plain = pattern(chunk_size + 100);
  write("large.nef", crypto::des_seal(plain, crypto::derive_key_text("pw", seed())) + verifier() + "01");
  ASSERT_TRUE(decrypt("large.nef", "back"));
  EXPECT_TRUE(read("back") == plain);
}

TEST_F(FileCipher, TellsTheCallerBeforeTheLastChunk) {
  write("plain", "data");
  int calls = 0;
  FileCipherServices with_hook = services();
  with_hook.before_last_chunk = [&] { ++calls; };
  ASSERT_TRUE(encrypt_file(with_hook, path("plain"), path("plain.nef"), "pw"));
  EXPECT_EQ(calls, 1);
}

TEST_F(FileCipher, DecryptionFailuresBeforeReading) {
  write("plain", "data");
  ASSERT_TRUE(encrypt("plain", "plain.nef"));
  const int count = std::get<int>(check_file_password(services(), path("plain.nef"), "pw"));
  EXPECT_FALSE(decrypt_file(services(), path("missing.nef"), path("out"), "pw", count));
  EXPECT_FALSE(decrypt_file(services(), path("plain.nef"), path("no such folder/out"), "pw", count));
  EXPECT_FALSE(decrypt_file(services(), path("plain.nef"), path("plain.nef"), "pw", count));
  std::filesystem::create_directory(path("folder"));
  EXPECT_FALSE(decrypt_file(services(), path("plain.nef"), path("folder"), "pw", count));
  const auto not_created = box("创建解密的文件失败，请确认你有此目录的操作权限！", Icon::error);
  EXPECT_EQ(shown(), (std::vector{box("打开原始文件出错，请确认它没有被锁定", Icon::none), not_created, not_created,
                                  not_created}));
  EXPECT_EQ(names(), (std::set<std::string>{"plain", "plain.nef", "folder"}));
}

TEST_F(FileCipher, LongChineseNamesRoundTrip) {
  // Byte 24 and byte 40 of these names fall inside a double-byte character or between two,
  // depending on the leading "a"s; no cut may split one.
  for (const std::string lead : {"", "a", "aa"}) {
    const std::string name = lead + "一二三四五六七八九十一二三四五六.txt";
    const std::string plain = path("") + name;
    ASSERT_TRUE(platform::write_whole_file(files_, plain, "data")) << lead;
    ASSERT_TRUE(encrypt_file(services(), plain, plain + ".nef", "pw")) << lead;
    const Check check = check_file_password(services(), plain + ".nef", "pw");
    ASSERT_EQ(check, Check(1)) << lead;
    ASSERT_TRUE(decrypt_file(services(), plain + ".nef", plain + ".back", "pw", 1)) << lead;
    EXPECT_EQ(platform::read_whole_file(files_, plain + ".back"), "data");
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

}  // namespace
}  // namespace quillet::core
