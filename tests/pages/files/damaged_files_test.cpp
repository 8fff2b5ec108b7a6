// The damaged encrypted files and hostile archives of tests/data (README.md there says what each
// one is), each run through the batch file job's handling of one row.
#include "pages/files/batch_row.h"
#include "format/file_cipher.h"
#include "format/file_format.h"
#include "crypto/key_texts.h"
#include "support/fake_clock.h"
#include "support/quota_file_system.h"
#include "support/zip_fixture.h"
#include "support/temp_folder_fixture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quillet::pages {
namespace {

const std::string wrong_password = "您输入的密码错误！请重新输入或者尝试密码找回！";
const std::string bad_file = "原始文件出错！";
const std::string not_encrypted = "文件损坏了...";
const std::string not_unsealed = "解密过程中出错,解密进程失败！";
const std::string damaged = "文件损坏了...";
const std::string plain = "Hushmark test data: 0123456789\n";
const std::string users_file = "the user's own file";

std::string data_file(const std::string& name) {
  std::ifstream in(std::filesystem::path(QUILLET_TEST_DATA) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// Whether bytes are what pattern says, "?" standing for any one byte.
bool matches(const std::string& bytes, const std::string& pattern) {
  if (bytes.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != bytes[i]) return false;
  }
  return true;
}

class DamagedFiles : public test_support::TempFolderTest {
protected:
  RowOutcome decrypt(platform::FileSystem& files, const std::string& name) {
    boxes_.clear();
    const RowServices services{files, boxes_, clock_, key_seed_};
    return handle_row(services, path(name), "pw", false);
  }
  void encrypt(const std::string& from, const std::string& to) {
    ASSERT_EQ(format::encrypt_file({files_, key_seed_}, path(from), path(to), "pw"), std::nullopt);
  }

  platform::FakeClock clock_;
  const std::string key_seed_ = crypto::default_key_texts().key_seed;
};

TEST_F(DamagedFiles, EncryptedFilesDecryptOrFailWithTheirMessageAndLeaveTheTargetAlone) {
  struct Case {
    std::string file;
    std::string status;
    std::vector<std::string> messages;
    std::optional<std::string> output;  // nullopt: the target keeps the user's own file
  };
  const std::vector<Case> cases{
      {"good.nef", "解密成功", {}, plain},
      {"empty-plain.nef", "解密成功", {}, ""},
      // Its last 34 bytes happen to look like a trailer, with another verifier.
      {"truncated-trailer.nef", "解密失败", {wrong_password}, {}},
      {"count-larger.nef", "解密失败", {not_unsealed}, {}},
      {"count-smaller.nef", "解密失败", {bad_file}, {}},
      {"length-field-flipped.nef", "解密失败", {not_unsealed}, {}},
      // The format has nothing that notices a damaged data block: its 8 bytes come out garbled.
      {"data-bit-flipped.nef", "解密成功", {}, "Hushmark tes????????0123456789\n"},
      {"verifier-flipped.nef", "解密失败", {wrong_password}, {}},
      {"count-digit-flipped.nef", "解密失败", {not_unsealed}, {}},
      {"last-chunk-ragged.nef", "解密失败", {not_unsealed}, {}},
      {"zero-length.nef", "解密失败", {not_encrypted}, {}},
      {"33-bytes.nef", "解密失败", {not_encrypted}, {}},
      {"trailer-non-digits.nef", "解密失败", {not_encrypted}, {}},
      {"trailer-digit-then-letter.nef", "解密失败", {not_encrypted}, {}},  // a count is two digits
  };
  for (const Case& c : cases) {
    const std::string target = c.file.substr(0, c.file.size() - 4);
    write(c.file, data_file(c.file));
    write(target, users_file);
    std::vector<std::string> shown;
    const std::string statuses = [&] {
      std::string all;
      RowServices services{files_, boxes_, clock_, key_seed_};
      services.status = [&](std::string_view s) { all += std::string(s) + " "; };
      boxes_.clear();
      const RowOutcome outcome = handle_row(services, path(c.file), "pw", false);
      EXPECT_EQ(outcome.object, path(target)) << c.file;
      EXPECT_EQ(outcome.line.result, c.status) << c.file;
      return all;
    }();
    EXPECT_EQ(statuses, "解密中 " + c.status + " ") << c.file;
    EXPECT_EQ(boxes_.texts(), c.messages) << c.file;
    if (c.output) {
      EXPECT_TRUE(matches(read(target), *c.output)) << c.file << ": " << read(target);
    } else {
      EXPECT_EQ(read(target), users_file) << c.file;
    }
    EXPECT_EQ(read(c.file), data_file(c.file)) << c.file << ": the source is only read";
    EXPECT_EQ(names(), (std::set<std::string>{c.file, target})) << c.file << ": no temporary file is left";
    std::filesystem::remove(folder_.file(c.file));
    std::filesystem::remove(folder_.file(target));
  }
}

TEST_F(DamagedFiles, ACountSmallerThanTheChunksFailsOnTheFirstChunk) {
  // Two chunks stored as one: the one chunk would be everything before the trailer.
  write("big", std::string(static_cast<std::size_t>(format::chunk_size) + 100, 'x'));
  encrypt("big", "big.nef");
  std::filesystem::remove(folder_.file("big"));
  std::string bytes = read("big.nef");
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "02");
  bytes.replace(bytes.size() - 2, 2, "01");
  write("big.nef", bytes);
  const RowOutcome outcome = decrypt(files_, "big.nef");
  EXPECT_EQ(outcome.line.result, "解密失败");
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{not_unsealed});
  EXPECT_EQ(names(), std::set<std::string>{"big.nef"});
}

// Each archive is encrypted into a .nez file in a folder of its own, as the job would have made
// it, and decrypted back there. Only the good one leaves anything beside the .nez file, and
// nothing ever lands outside that folder.
TEST_F(DamagedFiles, HostileArchivesInNezFilesUnpackNothing) {
  for (const std::string name : {"good", "slip-parent", "slip-absolute", "slip-drive", "slip-after-good", "bad-crc",
                                 "bad-crc-last", "truncated", "huge-size", "huge-size-zip64"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directories(folder_.file("in"));
    write(name + ".zip", data_file(name + ".zip"));
    encrypt(name + ".zip", "in/" + name + ".nez");
    std::filesystem::remove(folder_.file(name + ".zip"));
    ASSERT_FALSE(std::filesystem::exists("/tmp/escaped.txt"));

    const RowOutcome outcome = decrypt(files_, "in/" + name + ".nez");
    std::set<std::string> inside;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.file("in"))) {
      inside.insert(entry.path().filename().string());
    }
    if (name == "good") {
      EXPECT_EQ(outcome.line.result, "解密成功");
      EXPECT_TRUE(boxes_.texts().empty());
      EXPECT_EQ(inside, (std::set<std::string>{"good.nez", "hello.txt"}));
      EXPECT_EQ(read("in/hello.txt"), "hello from inside the archive\n");
    } else {
      EXPECT_EQ(outcome.line.result, "解压失败");
      EXPECT_EQ(boxes_.texts(), std::vector<std::string>{damaged});
      EXPECT_EQ(inside, std::set<std::string>{name + ".nez"});
    }
    EXPECT_EQ(names(), std::set<std::string>{"in"});
    EXPECT_FALSE(std::filesystem::exists("/tmp/escaped.txt"));
    std::filesystem::remove_all(folder_.file("in"));
  }
}

// An archive whose entries would replace the .nez file being decrypted, or land on one another,
// is damaged: the user's files beside it stay as they were, the .nez file included.
TEST_F(DamagedFiles, ANezFileWhoseEntriesLandOnItOrOnOneAnotherUnpacksNothing) {
  using test_support::zip_archive;
  const std::vector<std::pair<std::string, std::string>> cases{
      {"victim", zip_archive({{"precious.txt", "replaced"}, {"victim.nez", "replaced"}})},
      {"a then a/b", zip_archive({{"a", "replaced"}, {"a/b", "inside a"}})},
  };
  for (const auto& [what, archive] : cases) {
    write("victim.zip", archive);
    encrypt("victim.zip", "victim.nez");
    std::filesystem::remove(folder_.file("victim.zip"));
    write("precious.txt", "the user's precious file");
    write("a", "the user's a");
    const std::string nez = read("victim.nez");

    const RowOutcome outcome = decrypt(files_, "victim.nez");
    EXPECT_EQ(outcome.line.result, "解压失败") << what;
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{damaged}) << what;
    EXPECT_EQ(names(), (std::set<std::string>{"victim.nez", "precious.txt", "a"})) << what;
    EXPECT_EQ(read("victim.nez"), nez) << what;
    EXPECT_EQ(read("precious.txt"), "the user's precious file") << what;
    EXPECT_EQ(read("a"), "the user's a") << what;
  }
}

// Three entries of 16 MiB of zeros in 48 KiB, on a disk with room for two of them: their sizes
// are seen to add up to more than the free space before any of them is written.
TEST_F(DamagedFiles, AnArchiveThatOutgrowsTheFreeSpaceLeavesNothing) {
  write("bomb.zip", data_file("bomb.zip"));
  encrypt("bomb.zip", "bomb.nez");
  std::filesystem::remove(folder_.file("bomb.zip"));
  test_support::QuotaFileSystem disk(files_, 40 << 20);
  const RowOutcome outcome = decrypt(disk, "bomb.nez");
  EXPECT_EQ(outcome.line.result, "解压失败");
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{damaged});
  EXPECT_EQ(names(), std::set<std::string>{"bomb.nez"});
  EXPECT_EQ(disk.used(), 0);
  EXPECT_LT(disk.written(), 1 << 20) << "only the decrypted archive is written";

  // With room enough the same archive unpacks whole.
  test_support::QuotaFileSystem roomy(files_, 60 << 20);
  EXPECT_EQ(decrypt(roomy, "bomb.nez").line.result, "解密成功");
  EXPECT_EQ(names(), (std::set<std::string>{"bomb.nez", "zeros-1.bin", "deep"}));
  EXPECT_EQ(std::filesystem::file_size(folder_.file("deep/zeros-3.bin")), 16u << 20);
}

}  // namespace
}  // namespace quillet::pages
