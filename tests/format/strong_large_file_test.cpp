// A file past the compatible format's 99-chunk limit (5 GiB, sparse) through the strong format
// and back, by the file action the file page and the command line run.
#include "format/file_actions.h"
#include "crypto/key_texts.h"
#include "support/fake_clock.h"
#include "support/temp_folder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace quillet::format {
namespace {

class StrongLargeFile : public test_support::TempFolderTest {};

TEST_F(StrongLargeFile, FiveGibibytesRoundTrip) {
  constexpr std::uintmax_t size = std::uintmax_t{5} << 30;
  write("big", "");
  std::filesystem::resize_file(path("big"), size);  // sparse: zeros
  platform::FakeClock clock;
  StrongKeyCache keys;
  const std::string seed = crypto::default_key_texts().key_seed;
  const FileActionServices services{files_, clock, seed, EncryptionFormat::strong, &keys};

  const auto encrypted = file_action(services, path("big"), "pw", false);
  ASSERT_EQ(encrypted.failure, std::nullopt);
  constexpr std::uintmax_t chunk = std::uintmax_t{1} << 20;
  EXPECT_EQ(std::filesystem::file_size(path("big.nef")), 120 + size / chunk * (chunk + 16) + 16);
  std::filesystem::remove(path("big"));

  const auto decrypted = file_action(services, path("big.nef"), "pw", false);
  ASSERT_EQ(decrypted.failure, std::nullopt);
  ASSERT_EQ(std::filesystem::file_size(path("big")), size);
  std::ifstream in(path("big"), std::ios::binary);
  std::vector<char> buffer(8 << 20);
  bool zeros = true;
  while (zeros && in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    zeros = std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; });
  }
  EXPECT_TRUE(zeros);
  EXPECT_EQ(names(), (std::set<std::string>{"big", "big.nef"}));
}

}  // namespace
}  // namespace quillet::format
