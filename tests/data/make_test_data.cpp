// Writes the damaged encrypted files and the hostile zip archives of tests/data into a folder:
//
//   make_test_data tests/data
//
// Every encrypted file is sealed under the password "pw" and the built-in key seed; README.md
// says what each file is and what the batch file job must make of it.
#include "format/file_format.h"
#include "crypto/des_seal.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"
#include "support/zip_fixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using quillet::format::make_trailer;
using quillet::format::trailer_size;
using quillet::test_support::zip_archive;

constexpr std::string_view password = "pw";
// Three whole DES blocks and a few bytes more, so a block in the middle can be damaged alone.
constexpr std::string_view plain = "Hushmark test data: 0123456789\n";

std::string key() {
  return quillet::crypto::derive_key_text(password, quillet::crypto::default_key_texts().key_seed);
}

// The file encrypt_file writes for data, with the count it stores.
std::string sealed(std::string_view data, int count) {
  const std::string k = key();
  return quillet::crypto::des_seal(data, k) + make_trailer(quillet::crypto::key_verifier(k), count);
}

std::string flip(std::string bytes, std::size_t at, unsigned char bit) {
  bytes[at] = static_cast<char>(bytes[at] ^ bit);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_test_data FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::string good = sealed(plain, 1);
  const std::size_t data_end = good.size() - trailer_size;
  const std::string hello = "hello from inside the archive\n";
  const std::string zeros(16 << 20, '\0');

  const std::vector<std::pair<std::string, std::string>> files{
      {"good.nef", good},
      {"empty-plain.nef", sealed("", 0)},
      {"truncated-trailer.nef", good.substr(0, good.size() - 1)},
      {"count-larger.nef", good.substr(0, data_end) + make_trailer(quillet::crypto::key_verifier(key()), 2)},
      {"count-smaller.nef", good.substr(0, data_end) + make_trailer(quillet::crypto::key_verifier(key()), 0)},
      {"length-field-flipped.nef", flip(good, 2, 0x10)},
      {"data-bit-flipped.nef", flip(good, 16, 0x01)},
      {"verifier-flipped.nef", flip(good, data_end + 5, 0x01)},
      {"count-digit-flipped.nef", flip(good, good.size() - 1, 0x02)},
      {"last-chunk-ragged.nef", good.substr(0, data_end) + "xyz" + good.substr(data_end)},
      {"zero-length.nef", ""},
      {"33-bytes.nef", good.substr(good.size() - 33)},
      {"trailer-non-digits.nef", good.substr(0, good.size() - 2) + "ab"},
      {"trailer-digit-then-letter.nef", good.substr(0, good.size() - 2) + "1x"},

      {"good.zip", zip_archive({{"hello.txt", hello}})},
      {"slip-parent.zip", zip_archive({{"../escaped.txt", hello}})},
      {"slip-absolute.zip", zip_archive({{"/tmp/escaped.txt", hello}})},
      {"slip-drive.zip", zip_archive({{"C:\\escaped.txt", hello}})},
      {"slip-after-good.zip", zip_archive({{"hello.txt", hello}, {"sub/../../escaped.txt", hello}})},
      {"bad-crc.zip", zip_archive({{"hello.txt", hello, 0x00010000}})},
      {"bad-crc-last.zip", zip_archive({{"first.txt", hello}, {"sub/second.txt", hello}, {"third.txt", hello, 1}})},
      {"truncated.zip", zip_archive({{"hello.txt", hello}}).substr(0, 40)},
      {"huge-size.zip", zip_archive({{"hello.txt", hello, 0, 0xFFFFFFF0}})},
      {"huge-size-zip64.zip", zip_archive({{"hello.txt", hello, 0, ~std::uint64_t{0}}})},
      {"bomb.zip", zip_archive({{"zeros-1.bin", zeros}, {"deep/zeros-2.bin", zeros}, {"deep/zeros-3.bin", zeros}})},
  };
  for (const auto& [name, bytes] : files) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "cannot write " << (folder / name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
