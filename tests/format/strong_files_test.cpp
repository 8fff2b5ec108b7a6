// The strong file format end to end: known-answer files made by an implementation of its own
// (scripts/strong_format.py), round trips at the chunk edges, a wrong password, and damage of
// every kind, which must leave nothing behind.
#include "format/file_actions.h"
#include "format/file_cipher.h"
#include "format/strong_format.h"
#include "crypto/bytes.h"
#include "crypto/key_texts.h"
#include "support/fake_clock.h"
#include "support/temp_folder_fixture.h"
#include "strong_test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace quillet::format {
namespace {

using test_data::data_file;
using test_data::job_keys;
using test_data::pattern;

using Decryption = std::optional<std::variant<PasswordCheckFailure, FileDecryptionFailure>>;

// The password of the files in tests/data (GBK, as the program holds it).
constexpr std::string_view data_password = "密码pw";
constexpr std::size_t mib = std::size_t{1} << 20;

const std::string& seed() {
  static const std::string value = crypto::default_key_texts().key_seed;
  return value;
}

class StrongFiles : public test_support::TempFolderTest {
protected:
  FileCipherServices services(EncryptionFormat format = EncryptionFormat::strong) {
    return {files_, seed(), {}, format, &job_keys()};
  }
  std::optional<FileEncryptionFailure> encrypt(const std::string& from, const std::string& to,
                                               EncryptionFormat format = EncryptionFormat::strong) {
    return encrypt_file(services(format), path(from), path(to), "pw");
  }
  Decryption decrypt(const std::string& from, const std::string& to, std::string_view password = "pw") {
    const auto check = check_file_password(services(), path(from), password);
    if (const auto* failure = std::get_if<PasswordCheckFailure>(&check)) return *failure;
    if (const auto failure = decrypt_file(services(), path(from), path(to), password, std::get<int>(check))) {
      return *failure;
    }
    return std::nullopt;
  }
  // The file action the file page and the command line run on an encrypted file.
  FileActionOutcome act(const std::string& name, std::string_view password, bool compress = false) {
    platform::FakeClock clock;
    const FileActionServices action{files_, clock, seed(), EncryptionFormat::strong, &job_keys()};
    return file_action(action, path(name), password, compress);
  }
};

TEST_F(StrongFiles, KnownAnswerFilesDecrypt) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"strong-empty.nef", 0}, {"strong-short.nef", 1000}, {"strong-one-chunk.nef", 65536},
      {"strong-chunks.nef", 3 * 65536 + 1234}};
  for (const auto& [name, size] : cases) {
    write(name, data_file(name));
    EXPECT_EQ(decrypt(name, name + ".out", data_password), std::nullopt) << name;
    EXPECT_EQ(read(name + ".out"), pattern(size)) << name;
  }
}

// Stored size = 120 + n (2^20 + 16) + (r + 16) for plain = n 2^20 + r; every encryption differs.
TEST_F(StrongFiles, RoundTripsAtChunkEdges) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, mib - 1, mib, mib + 1, 2 * mib + 77}) {
    const std::string plain = pattern(size);
    write("plain", plain);
    ASSERT_EQ(encrypt("plain", "plain.nef"), std::nullopt) << size;
    const std::string sealed = read("plain.nef");
    EXPECT_EQ(sealed.size(), 120 + size / mib * (mib + 16) + size % mib + 16) << size;
    EXPECT_TRUE(strong::starts_with_magic(crypto::byte_span(sealed)));
    ASSERT_EQ(decrypt("plain.nef", "back"), std::nullopt) << size;
    EXPECT_EQ(read("back"), plain) << size;
    ASSERT_EQ(encrypt("plain", "again.nef"), std::nullopt);
    EXPECT_NE(read("again.nef"), sealed) << size;
  }
  EXPECT_EQ(names(), (std::set<std::string>{"plain", "plain.nef", "back", "again.nef"}));
}

// Decryption needs no flag: a compatible file decrypts whatever format the job writes.
TEST_F(StrongFiles, CompatibleFilesStillDecrypt) {
  write("plain", "compatible bytes");
  ASSERT_EQ(encrypt("plain", "plain.nef", EncryptionFormat::compatible), std::nullopt);
  EXPECT_FALSE(strong::starts_with_magic(crypto::byte_span(read("plain.nef"))));
  ASSERT_EQ(decrypt("plain.nef", "back"), std::nullopt);
  EXPECT_EQ(read("back"), "compatible bytes");
}

// A compressed file is a strong file of its zip archive, unpacked again on decryption.
TEST_F(StrongFiles, CompressedFilesRoundTrip) {
  write("doc", pattern(5000));
  ASSERT_EQ(act("doc", "pw", true).failure, std::nullopt);
  EXPECT_TRUE(strong::starts_with_magic(crypto::byte_span(read("doc.nez"))));
  std::filesystem::remove(path("doc"));
  ASSERT_EQ(act("doc.nez", "pw").failure, std::nullopt);
  EXPECT_EQ(read("doc"), pattern(5000));
  EXPECT_EQ(names(), (std::set<std::string>{"doc", "doc.nez"}));
}

TEST_F(StrongFiles, WrongPasswordIsOneFailureAndWritesNothing) {
  write("doc.nef", data_file("strong-chunks.nef"));
  const auto outcome = act("doc.nef", "not the password");
  EXPECT_EQ(outcome.failure, FileActionFailure(PasswordCheckFailure::wrong_password));
  EXPECT_EQ(names(), std::set<std::string>{"doc.nef"});
}

// A job draws one KDF salt per password, so its files share one derivation, also when threads
// encrypt at once; each file has a salt and nonce prefix of its own, and another job another KDF salt.
TEST_F(StrongFiles, OneKdfSaltPerJobAndPassword) {
  write("plain", "job");
  StrongKeyCache job;
  const auto encrypt_with = [&](StrongKeyCache& keys, const std::string& to, std::string_view password) {
    FileCipherServices with{files_, seed(), {}, EncryptionFormat::strong, &keys};
    EXPECT_EQ(encrypt_file(with, path("plain"), path(to), password), std::nullopt) << to;
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { encrypt_with(job, "a" + std::to_string(i), "pw"); });
  for (auto& thread : threads) thread.join();
  encrypt_with(job, "other password", "pw2");
  StrongKeyCache next_job;
  encrypt_with(next_job, "next job", "pw");
  const auto kdf_salt = [&](const std::string& name) { return read(name).substr(24, 16); };
  const auto file_salt_and_nonce = [&](const std::string& name) { return read(name).substr(40, 23); };
  std::set<std::string> own;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(kdf_salt("a" + std::to_string(i)), kdf_salt("a0"));
    own.insert(file_salt_and_nonce("a" + std::to_string(i)));
  }
  EXPECT_EQ(own.size(), 4u);
  EXPECT_NE(kdf_salt("other password"), kdf_salt("a0"));
  EXPECT_NE(kdf_salt("next job"), kdf_salt("a0"));
  EXPECT_EQ(decrypt("a3", "back"), std::nullopt);
  EXPECT_EQ(read("back"), "job");
}

// Byte layout of tests/data/strong-chunks.nef (e = 16): the header, then three full chunks and a
// short one, each followed by its tag.
constexpr std::size_t header = 120;
constexpr std::size_t sealed_chunk = 65536 + 16;

std::string with_byte_changed(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  return bytes;
}

class StrongDamage : public StrongFiles {
protected:
  void SetUp() override { good_ = data_file("strong-chunks.nef"); }
  // Decrypting bytes fails as damaged, and leaves the encrypted file alone in its folder.
  void expect_damaged(const std::string& bytes, const std::string& what) {
    write("doc.nef", bytes);
    const auto outcome = act("doc.nef", data_password);
    ASSERT_TRUE(outcome.failure) << what;
    const bool damaged = *outcome.failure == FileActionFailure(PasswordCheckFailure::not_encrypted) ||
                         *outcome.failure == FileActionFailure(FileDecryptionFailure::damaged);
    EXPECT_TRUE(damaged) << what << ": failure " << outcome.failure->index();
    EXPECT_EQ(names(), std::set<std::string>{"doc.nef"}) << what;
  }
  std::string chunk(const std::string& bytes, std::size_t i) const {
    return bytes.substr(header + i * sealed_chunk, sealed_chunk);
  }
  std::string good_;
};

TEST_F(StrongDamage, EveryChangedByteIsFound) {
  ASSERT_EQ(good_.size(), header + 3 * sealed_chunk + 1234 + 16);
  // Every header byte, then positions spread over the chunks and their tags, the last byte included.
  std::vector<std::size_t> positions;
  for (std::size_t at = 0; at < header; ++at) positions.push_back(at);
  for (std::size_t at = header; at < good_.size(); at += 997) positions.push_back(at);
  for (std::size_t i = 1; i <= 3; ++i) {
    const std::size_t tag = header + i * sealed_chunk - 16;
    for (const std::size_t at : {tag - 1, tag, tag + 15, tag + 16}) positions.push_back(at);
  }
  positions.push_back(good_.size() - 1);
  for (const std::size_t at : positions) expect_damaged(with_byte_changed(good_, at), "byte " + std::to_string(at));
}

TEST_F(StrongDamage, CutExtendedOrRearrangedFilesAreFound) {
  const std::string other = data_file("strong-one-chunk.nef");  // same password, a file of its own
  std::vector<std::pair<std::string, std::string>> cases;
  for (std::size_t k = 0; k <= 3; ++k) {
    const std::size_t boundary = header + k * sealed_chunk;
    for (const std::size_t length : {boundary, boundary + 16, boundary + 17, boundary + 1000}) {
      cases.emplace_back("cut at " + std::to_string(length), good_.substr(0, length));
    }
  }
  for (const std::size_t length : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{119}, good_.size() - 1}) {
    cases.emplace_back("cut at " + std::to_string(length), good_.substr(0, length));
  }
  cases.emplace_back("one byte more", good_ + "x");
  cases.emplace_back("an empty chunk more", good_ + std::string(16, '\0'));
  cases.emplace_back("its own last chunk again", good_ + good_.substr(header + 3 * sealed_chunk));
  std::string swapped = good_;
  swapped.replace(header, sealed_chunk, chunk(good_, 1)).replace(header + sealed_chunk, sealed_chunk, chunk(good_, 0));
  cases.emplace_back("chunks 0 and 1 swapped", swapped);
  cases.emplace_back("chunk 1 of another file",
                     std::string(good_).replace(header + sealed_chunk, sealed_chunk, chunk(other, 0)));
  cases.emplace_back("the header of another file", other.substr(0, header) + good_.substr(header));
  cases.emplace_back("chunk 2 left out", good_.substr(0, header + 2 * sealed_chunk) + good_.substr(header + 3 * sealed_chunk));
  for (const auto& [what, bytes] : cases) expect_damaged(bytes, what);
}

// The second implementation reads what the program writes, and the program what it writes with
// the cost this version writes; skipped where python3 lacks its packages.
std::optional<std::string> python_with_packages() {
  const std::string script = QUILLET_SCRIPTS "/strong_format.py";
  for (const std::string python : {"python3", "/usr/bin/python3"}) {
    if (std::system((python + " " + script + " check >/dev/null 2>&1").c_str()) == 0) return python + " " + script;
  }
  return std::nullopt;
}

TEST_F(StrongFiles, SecondImplementationAgrees) {
  const auto script = python_with_packages();
  if (!script) GTEST_SKIP() << "python3 with python3-cryptography and python3-argon2 is missing (scripts/setup.sh)";
  const auto run = [&](const std::string& command, const std::string& from, const std::string& to) {
    return std::system((*script + " " + command + " '" + path(from) + "' '" + path(to) + "' --password pw").c_str());
  };
  for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, mib, mib + 5}) {
    write("plain", pattern(size));
    ASSERT_EQ(encrypt("plain", "plain.nef"), std::nullopt);
    ASSERT_EQ(run("decrypt-file", "plain.nef", "by-script"), 0) << size;
    EXPECT_EQ(read("by-script"), pattern(size)) << size;
  }
  write("plain", pattern(mib + 5));
  ASSERT_EQ(run("encrypt-file", "plain", "script.nef"), 0);
  ASSERT_EQ(decrypt("script.nef", "by-program"), std::nullopt);
  EXPECT_EQ(read("by-program"), pattern(mib + 5));
}

}  // namespace
}  // namespace quillet::format
