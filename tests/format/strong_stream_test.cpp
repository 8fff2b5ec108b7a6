// The strong format read and written once from start to end, as from a pipe: the same bytes as a
// file of known length under the same header, the chunk edges, the known-answer files through a
// pipe, damage of every kind, and plain bytes given out only after their chunk authenticated.
#include "format/strong_stream_cipher.h"
#include "platform/linux/linux_file_system.h"
#include "strong_test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

namespace quillet::format::strong {
namespace {

using test_data::data_file;
using test_data::job_keys;
using test_data::pattern;

constexpr std::size_t mib = std::size_t{1} << 20;

// A pipe over bytes: it reads as File::read promises (full, short only at the end), and has no size
// or position.
class Pipe final : public platform::File {
public:
  explicit Pipe(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
    const std::size_t n = std::min(buffer.size(), bytes_.size() - at_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer.begin());
    at_ += n;
    return n;
  }
  bool write(std::span<const std::uint8_t>) override { return false; }
  std::optional<std::int64_t> seek(std::int64_t, platform::SeekFrom) override { return std::nullopt; }
  std::optional<std::int64_t> size() const override { return std::nullopt; }
  bool flush() override { return true; }

private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Standard output: what is written, as it is written.
class Sink final : public platform::File {
public:
  std::optional<std::size_t> read(std::span<std::uint8_t>) override { return std::nullopt; }
  bool write(std::span<const std::uint8_t> data) override {
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    return true;
  }
  std::optional<std::int64_t> seek(std::int64_t, platform::SeekFrom) override { return std::nullopt; }
  std::optional<std::int64_t> size() const override { return std::nullopt; }
  bool flush() override { return true; }
  std::string bytes;
};

class StrongStream : public ::testing::Test {
protected:
  static const Sealing& sealing() {
    static const Sealing value = *new_header(job_keys(), "pw");
    return value;
  }
  // With the job's keys, so the header's password is derived once for the whole test program.
  static FileCipherServices services() {
    static platform::LinuxFileSystem files;
    return {files, "", {}, EncryptionFormat::strong, &job_keys()};
  }

  static std::string encrypt_pipe(const std::string& plain) {
    Pipe in(plain);
    Sink out;
    EXPECT_EQ(encrypt_sealed(sealing(), in, std::nullopt, out), std::nullopt) << plain.size();
    return out.bytes;
  }
  static std::optional<StreamDecryptionFailure> decrypt(const std::string& sealed, Sink& out,
                                                        std::string_view password = "pw") {
    Pipe in(sealed);
    return decrypt_stream(services(), in, out, password);
  }
};

// Under one header a pipe gives the bytes a file of known length gives, at every chunk edge, and
// they decrypt back through a pipe.
TEST_F(StrongStream, PipeAndFileGiveTheSameBytes) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, mib - 1, mib, mib + 1, 8 * mib, 9 * mib + 77}) {
    const std::string plain = pattern(size);
    Pipe file(plain);  // read by its plan, as a file is
    Sink from_file;
    ASSERT_EQ(encrypt_sealed(sealing(), file, size, from_file), std::nullopt) << size;
    const std::string sealed = encrypt_pipe(plain);
    EXPECT_EQ(sealed.size(), 120 + size / mib * (mib + 16) + size % mib + 16) << size;
    EXPECT_TRUE(sealed == from_file.bytes) << size;
    Sink back;
    ASSERT_EQ(decrypt(sealed, back), std::nullopt) << size;
    EXPECT_TRUE(back.bytes == plain) << size;
  }
}

// A file of known length that ends early failed to be read; it does not end up shorter.
TEST_F(StrongStream, FileThatEndsEarlyFails) {
  Pipe file(pattern(mib + 10));
  Sink out;
  EXPECT_EQ(encrypt_sealed(sealing(), file, mib + 11, out), FileEncryptionFailure::chunk_not_read);
}

// The known-answer files (64 KiB chunks) read through a pipe.
TEST_F(StrongStream, KnownAnswerFilesDecryptThroughAPipe) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"strong-empty.nef", 0}, {"strong-one-chunk.nef", 65536}, {"strong-chunks.nef", 3 * 65536 + 1234}};
  for (const auto& [name, size] : cases) {
    Sink out;
    EXPECT_EQ(decrypt(data_file(name), out, "密码pw"), std::nullopt) << name;
    EXPECT_TRUE(out.bytes == pattern(size)) << name;
  }
  Sink out;
  EXPECT_EQ(decrypt(data_file("strong-chunks.nef"), out, "wrong"),
            StreamDecryptionFailure(PasswordCheckFailure::wrong_password));
  EXPECT_EQ(out.bytes, "");
}

// A stream cut anywhere, extended, or changed anywhere is damaged (a header is not encrypted), and
// what was given out before is whole groups of chunks that authenticated: a prefix of the plain
// bytes, never a byte of a chunk that did not.
TEST_F(StrongStream, DamageIsFoundAndOnlyAuthenticBytesGoOut) {
  const std::string plain = pattern(9 * mib + 500);  // a group of 8 chunks, then one and a short one
  const std::string good = encrypt_pipe(plain);
  const std::size_t sealed_chunk = mib + 16;
  std::vector<std::pair<std::string, std::string>> cases;
  for (const std::size_t k : {std::size_t{0}, std::size_t{8}, std::size_t{9}}) {
    const std::size_t boundary = 120 + k * sealed_chunk;
    for (const std::size_t length : {boundary, boundary + 15, boundary + 16, boundary + 515}) {
      cases.emplace_back("cut at " + std::to_string(length), good.substr(0, length));
    }
  }
  for (const std::size_t length : {std::size_t{0}, std::size_t{8}, std::size_t{119}, good.size() - 1}) {
    cases.emplace_back("cut at " + std::to_string(length), good.substr(0, length));
  }
  cases.emplace_back("one byte more", good + "x");
  cases.emplace_back("an empty chunk more", good + std::string(16, '\0'));
  for (const std::size_t at : {std::size_t{5}, std::size_t{100}, std::size_t{130}, 120 + 7 * sealed_chunk + 3,
                               120 + 8 * sealed_chunk + 3, good.size() - 1}) {
    std::string changed = good;
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    cases.emplace_back("byte " + std::to_string(at) + " changed", changed);
  }
  for (const auto& [what, bytes] : cases) {
    Sink out;
    const auto failure = decrypt(bytes, out);
    ASSERT_TRUE(failure) << what;
    EXPECT_TRUE(*failure == StreamDecryptionFailure(FileDecryptionFailure::damaged) ||
                *failure == StreamDecryptionFailure(PasswordCheckFailure::not_encrypted))
        << what << ": " << failure->index();
    EXPECT_TRUE(out.bytes.empty() || out.bytes.size() == 8 * mib) << what << ": " << out.bytes.size();
    EXPECT_TRUE(plain.starts_with(out.bytes)) << what;
  }
}

}  // namespace
}  // namespace quillet::format::strong
