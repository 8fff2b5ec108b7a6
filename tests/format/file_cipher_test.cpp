/*
 * Tests encrypt_file, check_file_password and decrypt_file on files in a temporary folder. An
 * encrypted file is one or more sealed chunks, each of up to chunk_size plain bytes, followed by a
 * 34-byte trailer: a 32-character key verifier and then a two-digit chunk count. The decrypt
 * helper follows the batch job's order: check_file_password gives the chunk count or a failure,
 * and only then is decrypt_file called with that count. The cases cover sizes at the chunk edges,
 * the limit on chunks, damaged or foreign files, and failures that leave the target folder as it
 * was.
 */
#include "format/file_cipher.h"
#include "format/file_format.h"
#include "crypto/bytes.h"
#include "crypto/des_seal.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"
#include "support/temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

namespace quillet::format {
namespace {

using Check = std::variant<int, PasswordCheckFailure>;
using Encryption = std::optional<FileEncryptionFailure>;
// Why a password check and the decryption after it failed; nullopt when both were done.
using Decryption = std::optional<std::variant<PasswordCheckFailure, FileDecryptionFailure>>;

// Read once and kept for all tests; the services and the expected values both use it, so they
// always agree.
const std::string& seed() {
  static const std::string value = crypto::default_key_texts().key_seed;
  return value;
}

std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  // Bytes vary with position, and the i / 251 term shifts the 256-byte cycle so it does not repeat
  // exactly; for example, i = 251 gives (7781 + 1) % 256 = 102.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
  return bytes;
}

class FileCipher : public test_support::TempFolderTest {
protected:
  // Pairs the fixture's file layer with the seed; the tests that need a format or a hook change
  // the copy this returns.
  FileCipherServices services() { return {files_, seed()}; }

  Encryption encrypt(const std::string& from, const std::string& to, const std::string& password = "pw") {
    return encrypt_file(services(), path(from), path(to), password);
  }
  // The batch job's way: the password check first, then the decryption.
  Decryption decrypt(const std::string& from, const std::string& to, const std::string& password = "pw") {
    const Check check = check_file_password(services(), path(from), password);
    // A failed check is returned before decrypt_file runs, so a wrong password never opens the
    // target.
    if (const auto* failure = std::get_if<PasswordCheckFailure>(&check)) return *failure;
    if (const auto failure = decrypt_file(services(), path(from), path(to), password, std::get<int>(check))) {
      return *failure;
    }
    return std::nullopt;
  }
  // The expected verifier comes from the password and the seed alone, as the trailer's does.
  std::string verifier(const std::string& password = "pw") {
    return crypto::key_verifier(crypto::derive_key_text(password, seed()));
  }
  static std::string gcrypt_seal(const std::string& data, const std::string& password = "pw") {
    // The buffer is sized for the sealed result, with the plain bytes copied in after the header;
    // des_seal_in_place then seals them where they lie.
    std::string sealed(crypto::des_sealed_size(data.size()), '\0');
    std::copy(data.begin(), data.end(), sealed.begin() + crypto::seal_header_size);
    // Sealing through the gcrypt engine gives a reference that does not go through encrypt_file.
    EXPECT_TRUE(crypto::des_seal_in_place(crypto::byte_span(sealed), data.size(),
                                          crypto::derive_key_text(password, seed()), crypto::DesEngine::gcrypt));
    return sealed;
  }
};

TEST_F(FileCipher, SmallFilesHaveOneSealedChunkThenTheTrailer) {
  // Sizes from 1 to 13 bytes each fit in one chunk, so the file is that sealed chunk, the verifier
  // and the count 01.
  for (const std::size_t n : {1u, 4u, 5u, 13u}) {
    const std::string plain = pattern(n);
    write("plain", plain);
    ASSERT_EQ(encrypt("plain", "plain.nef"), std::nullopt);
    const std::string key = crypto::derive_key_text("pw", seed());
    EXPECT_EQ(read("plain.nef"), crypto::des_seal(plain, key) + verifier() + "01") << n;
    ASSERT_EQ(decrypt("plain.nef", "back"), std::nullopt);
    EXPECT_EQ(read("back"), plain);
  }
  // Each seal adds a 4-byte header and pads to whole 8-byte blocks, as the sizes in this document
  // show: 13 + 4 rounds up to 24, and the 34-byte trailer makes 58.
  EXPECT_EQ(std::filesystem::file_size(path("plain.nef")), 24u + 34u);
}

TEST_F(FileCipher, RoundTripsAroundTheChunkSize) {
  struct Case {
    std::int64_t plain;
    std::int64_t encrypted;
    const char* count;
  };
  // A chunk holds 20 MiB of the plain file and is sealed into 20 MiB + 8 bytes; the trailer has 34.
  constexpr std::size_t chunk = 20'971'520;
  // Exactly 20 MiB is one chunk: 20,971,528 + 34 = 20,971,562, count 01. One byte more starts a
  // second chunk that seals to 8 bytes, giving 20,971,570 and count 02.
  const Case cases[] = {
      {20'971'520, 20'971'562, "01"},
      {20'971'521, 20'971'570, "02"},
  };
  for (const auto& c : cases) {
    const std::string plain = pattern(static_cast<std::size_t>(c.plain));
    write("big", plain);
    ASSERT_EQ(encrypt("big", "big.nef"), std::nullopt);
    const std::string encrypted = read("big.nef");
    EXPECT_EQ(static_cast<std::int64_t>(encrypted.size()), c.encrypted);
    EXPECT_EQ(encrypted.substr(encrypted.size() - 2), c.count);
    // The same bytes as every chunk sealed through libgcrypt alone.
    std::string expected;
    for (std::size_t at = 0; at < plain.size(); at += chunk) expected += gcrypt_seal(plain.substr(at, chunk));
    // The trailer's 34 bytes are left out; everything before them must equal the reference chunks
    // byte for byte.
    EXPECT_TRUE(encrypted.substr(0, encrypted.size() - 34) == expected) << c.plain;
    ASSERT_EQ(decrypt("big.nef", "back"), std::nullopt);
    EXPECT_TRUE(read("back") == plain) << c.plain;
  }
}

TEST_F(FileCipher, EncryptionIsDeterministicAndTheVerifierDependsOnlyOnThePassword) {
  write("a", "first file");
  write("b", "second, longer file");
  ASSERT_EQ(encrypt("a", "a1.nef"), std::nullopt);
  ASSERT_EQ(encrypt("a", "a2.nef"), std::nullopt);
  ASSERT_EQ(encrypt("b", "b.nef"), std::nullopt);
  EXPECT_EQ(read("a1.nef"), read("a2.nef"));
  // The 32 verifier characters sit just before the two-digit count, starting at size - 34.
  EXPECT_EQ(read("a1.nef").substr(read("a1.nef").size() - 34, 32), read("b.nef").substr(read("b.nef").size() - 34, 32));
}

TEST_F(FileCipher, EmptySourceRoundTrips) {
  write("empty", "");
  ASSERT_EQ(encrypt("empty", "empty.nef"), std::nullopt);
  // An empty source writes no chunk, only the trailer with the count 00.
  EXPECT_EQ(read("empty.nef"), verifier() + "00");
  EXPECT_EQ(check_file_password(services(), path("empty.nef"), "pw"), Check(0));
  // The target holds old content, so the test shows that decryption empties it.
  write("out", "old content");
  ASSERT_EQ(decrypt("empty.nef", "out"), std::nullopt);
  EXPECT_EQ(read("out"), "");
}

TEST_F(FileCipher, TheEmptyDerivedKeyTextWorks) {
  ASSERT_EQ(crypto::derive_key_text("91", seed()), "");
  write("plain", "sealed under an all-zero DES key");
  ASSERT_EQ(encrypt("plain", "plain.nef", "91"), std::nullopt);
  ASSERT_EQ(decrypt("plain.nef", "back", "91"), std::nullopt);
  EXPECT_EQ(read("back"), "sealed under an all-zero DES key");
}

TEST_F(FileCipher, SourcesOver99ChunksAreRefusedBeforeAnyTargetExists) {
  // 99 chunks hold 2,076,180,480 bytes, so one more byte would need a 100th chunk, which two count
  // digits cannot write; 5 GiB is far past that limit.
  for (const std::int64_t size : {std::int64_t{2'076'180'481}, std::int64_t{5} << 30}) {  // 99 chunks and a byte
    write("huge", "");
    // Resizing creates the size without writing any data.
    std::filesystem::resize_file(path("huge"), static_cast<std::uintmax_t>(size));  // sparse
    EXPECT_EQ(encrypt("huge", "huge.nef"), FileEncryptionFailure::source_too_large);
  }
  // No target, finished or partial, is left in the folder.
  EXPECT_EQ(names(), std::set<std::string>{"huge"});
}

TEST_F(FileCipher, EncryptionFailuresSayWhyAndLeaveNothingBehind) {
  write("plain", "data");
  write("plain.nef", "existing target");
  const auto not_created = FileEncryptionFailure::target_not_created;
  EXPECT_EQ(encrypt("missing", "plain.nef"), FileEncryptionFailure::source_not_opened);
  EXPECT_EQ(encrypt("plain", "no such folder/plain.nef"), not_created);
  // The target is the source itself, so it is refused before anything is written.
  EXPECT_EQ(encrypt("plain", "plain"), not_created);    // the source itself
  EXPECT_EQ(encrypt("plain", "./plain"), not_created);  // the same file, spelled differently
  std::filesystem::create_directory(path("folder.nef"));
  EXPECT_EQ(encrypt("plain", "folder.nef"), not_created);  // the finished output cannot take a folder's place
  EXPECT_EQ(read("plain"), "data");
  // The existing plain.nef keeps its content: a failed encryption does not overwrite it.
  EXPECT_EQ(read("plain.nef"), "existing target");
  EXPECT_EQ(names(), (std::set<std::string>{"plain", "plain.nef", "folder.nef"}));
}

// A file that grows (a log being written, say) or shrinks while it is read is not stored with the
// size it had at first: it fails, in either format, and leaves nothing behind.
TEST_F(FileCipher, AFileThatChangesWhileItIsReadIsNotEncrypted) {
  for (const auto format : {EncryptionFormat::compatible, EncryptionFormat::strong}) {
    // 20 MiB + 100 bytes makes two chunks, so the hook runs between them, after the first chunk
    // was read.
    write("growing", std::string((20 << 20) + 100, 'g'));
    auto grown = services();
    grown.format = format;
    // Appends to the source before its last chunk is read, so the file is larger than it was at
    // the start.
    grown.before_last_chunk = [&] { std::ofstream(path("growing"), std::ios::app) << "more"; };
    EXPECT_EQ(encrypt_file(grown, path("growing"), path("growing.nef"), "pw"), FileEncryptionFailure::source_changed);
    EXPECT_EQ(names(), std::set<std::string>{"growing"});
  }
}

TEST_F(FileCipher, PathsAreTrimmedOfAsciiAndFullWidthSpaces) {
  write("plain", "data");
  // Both paths carry ASCII spaces and full-width spaces at their ends, and encryption must still
  // find the files.
  ASSERT_EQ(encrypt_file(services(), "  " + path("plain") + "\xA1\xA1", "\xA1\xA1" + path("plain.nef") + " ", "pw"),
            std::nullopt);
  EXPECT_EQ(decrypt("plain.nef", "back"), std::nullopt);
}

TEST_F(FileCipher, AWrongPasswordWritesNothing) {
  write("plain", "data");
  ASSERT_EQ(encrypt("plain", "plain.nef"), std::nullopt);
  write("out", "existing");
  // The check alone reports the wrong password; through the helper, decrypt_file is never reached.
  EXPECT_EQ(check_file_password(services(), path("plain.nef"), "wrong"), Check(PasswordCheckFailure::wrong_password));
  EXPECT_EQ(decrypt("plain.nef", "out", "wrong"), Decryption(PasswordCheckFailure::wrong_password));
  // The existing target keeps its content.
  EXPECT_EQ(read("out"), "existing");
}

// Only a file that ends in 32 hexadecimal digits and two decimal digits can have a wrong password;
// any other is damaged or not an encrypted file, and one that cannot be read says so.
TEST_F(FileCipher, ThePasswordCheckTellsAWrongPasswordFromABadFile) {
  const std::string chunk = crypto::des_seal("x", crypto::derive_key_text("pw", seed()));
  std::string upper = verifier();
  // An upper-case copy of the verifier is still hexadecimal, but it must not match.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper, verifier());
  std::string not_hex = verifier();
  // A non-hexadecimal letter in the verifier makes the file not an encrypted one, not a case of a
  // wrong password.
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
  // Each content is written to the same file, whose check must give the expected count or failure.
  for (const auto& [content, expected] : cases) {
    write("file.nef", content);
    EXPECT_EQ(check_file_password(services(), path("file.nef"), "pw"), expected) << testing::PrintToString(content);
  }
  std::filesystem::create_directory(path("folder.nef"));
  // A missing file and a folder are both not_opened, neither one not_encrypted.
  EXPECT_EQ(check_file_password(services(), path("missing.nef"), "pw"), Check(unread));
  EXPECT_EQ(check_file_password(services(), path("folder.nef"), "pw"), Check(unread));
}

TEST_F(FileCipher, DamagedFilesFailWithoutTouchingTheTarget) {
  const std::string key = crypto::derive_key_text("pw", seed());
  const std::string chunk = crypto::des_seal(pattern(100), key);  // 104 bytes
  std::string damaged_length = chunk;
  // Flipping a bit at byte 2 changes the length field at the start of the chunk, so unsealing
  // fails.
  damaged_length[2] ^= 0x01;
  struct Case {
    const char* name;
    std::string content;
    FileDecryptionFailure failure;
  };
  const auto not_unsealed = FileDecryptionFailure::chunk_not_unsealed;
  // Each case passes the password check, since the verifier matches, and fails only while
  // decrypting.
  const Case cases[] = {
      {"damaged length field", damaged_length + verifier() + "01", not_unsealed},
      {"count too large", chunk + verifier() + "02", not_unsealed},
      {"last chunk not whole blocks", chunk + "abc" + verifier() + "01", not_unsealed},
      {"count 0 with chunks", chunk + verifier() + "00", FileDecryptionFailure::count_mismatch},
  };
  for (const auto& c : cases) {
    write("bad.nef", c.content);
    // Before each case the target holds precious, which a failed decryption must leave as it was.
    write("out", "precious");
    EXPECT_EQ(decrypt("bad.nef", "out"), Decryption(c.failure)) << c.name;
    EXPECT_EQ(read("out"), "precious") << c.name;
    EXPECT_EQ(names(), (std::set<std::string>{"bad.nef", "out"})) << c.name;
  }
}

TEST_F(FileCipher, DamageOutsideTheLengthFieldGarblesOneBlockUnnoticed) {
  const std::string plain = pattern(100);
  write("plain", plain);
  ASSERT_EQ(encrypt("plain", "plain.nef"), std::nullopt);
  std::string encrypted = read("plain.nef");
  encrypted[50] ^= 0x01;  // plain bytes 44 to 51 share that DES block
  write("plain.nef", encrypted);
  ASSERT_EQ(decrypt("plain.nef", "back"), std::nullopt);
  const std::string back = read("back");
  // Bytes 0 to 43 and those from 52 on come back intact; only the 8 bytes of the damaged block
  // differ, and the decryption still reports success.
  EXPECT_EQ(back.substr(0, 44), plain.substr(0, 44));
  EXPECT_NE(back.substr(44, 8), plain.substr(44, 8));
  EXPECT_EQ(back.substr(52), plain.substr(52));
}

TEST_F(FileCipher, ACountSmallerThanTheChunksFailsWithBoundedMemory) {
  // Two chunks read as one: the "last" chunk spans both and its length field does not fit it.
  const std::string key = crypto::derive_key_text("pw", seed());
  const std::string chunks = crypto::des_seal(pattern(chunk_size), key) + crypto::des_seal("tail", key);
  write("bad.nef", chunks + verifier() + "01");
  EXPECT_EQ(decrypt("bad.nef", "out"), Decryption(FileDecryptionFailure::chunk_not_unsealed));
  // The target is never created, even though the first chunk holds a full chunk of data.
  EXPECT_FALSE(std::filesystem::exists(path("out")));
}

TEST_F(FileCipher, ALastChunkLargerThanAFullChunkStillDecrypts) {
  const std::string plain = pattern(chunk_size + 100);
  // One sealed chunk made from more than chunk_size bytes, with count 01, decrypts whole.
  write("large.nef", crypto::des_seal(plain, crypto::derive_key_text("pw", seed())) + verifier() + "01");
  ASSERT_EQ(decrypt("large.nef", "back"), std::nullopt);
  EXPECT_TRUE(read("back") == plain);
}

TEST_F(FileCipher, TellsTheCallerBeforeTheLastChunk) {
  write("plain", "data");
  int calls = 0;
  FileCipherServices with_hook = services();
  with_hook.before_last_chunk = [&] { ++calls; };
  ASSERT_EQ(encrypt_file(with_hook, path("plain"), path("plain.nef"), "pw"), std::nullopt);
  // A one-chunk file calls the hook exactly once.
  EXPECT_EQ(calls, 1);
}

TEST_F(FileCipher, DecryptionFailuresBeforeReading) {
  write("plain", "data");
  ASSERT_EQ(encrypt("plain", "plain.nef"), std::nullopt);
  // The count comes from a real check, so only the source and target paths cause each failure
  // below.
  const int count = std::get<int>(check_file_password(services(), path("plain.nef"), "pw"));
  const auto not_created = FileDecryptionFailure::target_not_created;
  EXPECT_EQ(decrypt_file(services(), path("missing.nef"), path("out"), "pw", count),
            FileDecryptionFailure::source_not_opened);
  EXPECT_EQ(decrypt_file(services(), path("plain.nef"), path("no such folder/out"), "pw", count), not_created);
  // The target is the source itself, which is refused as a target that cannot be created.
  EXPECT_EQ(decrypt_file(services(), path("plain.nef"), path("plain.nef"), "pw", count), not_created);
  std::filesystem::create_directory(path("folder"));
  EXPECT_EQ(decrypt_file(services(), path("plain.nef"), path("folder"), "pw", count), not_created);
  EXPECT_EQ(names(), (std::set<std::string>{"plain", "plain.nef", "folder"}));
}

TEST_F(FileCipher, LongChineseNamesRoundTrip) {
  // Byte 24 and byte 40 of these names fall inside a double-byte character or between two,
  // depending on the leading "a"s; no cut may split one.
  for (const std::string lead : {"", "a", "aa"}) {
    const std::string name = lead + "一二三四五六七八九十一二三四五六.txt";
    // The full path with the long Chinese name; the file is written through files_ rather than the
    // fixture's write.
    const std::string plain = path("") + name;
    ASSERT_TRUE(platform::write_whole_file(files_, plain, "data")) << lead;
    ASSERT_EQ(encrypt_file(services(), plain, plain + ".nef", "pw"), std::nullopt) << lead;
    const Check check = check_file_password(services(), plain + ".nef", "pw");
    // The file holds a single chunk, so the check gives count 1, which the decryption then uses.
    ASSERT_EQ(check, Check(1)) << lead;
    ASSERT_EQ(decrypt_file(services(), plain + ".nef", plain + ".back", "pw", 1), std::nullopt) << lead;
    EXPECT_EQ(platform::read_whole_file(files_, plain + ".back"), "data");
  }
}

}  // namespace
}  // namespace quillet::format
