// Writes the damaged encrypted files and the hostile zip archives of tests/data into a folder:
//
//   make_test_data tests/data
//
// Every encrypted file is sealed under the password "pw" and the built-in key seed; README.md
// says what each file is and what the batch file job must make of it.
#include "core/file_format.h"
#include "crypto/des_seal.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using quillet::core::make_trailer;
using quillet::core::trailer_size;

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

// --- zip archives, written field by field so that every field can lie -------------------------

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

std::string deflated(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct ZipEntry {
  std::string name;
  std::string data;
  std::uint32_t crc_change = 0;            // XORed into the stored CRC
  std::optional<std::uint64_t> size = {};  // a size to claim instead of the true one
};

std::string zip(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string directory;
  for (const ZipEntry& e : entries) {
    const std::string packed = deflated(e.data);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))) ^
        e.crc_change;
    const std::uint64_t size = e.size.value_or(e.data.size());
    const bool zip64 = size >= 0xFFFFFFFF;
    std::string extra;
    if (zip64) {
      put16(extra, 1);
      put16(extra, 8);
      put64(extra, size);
    }
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto fields = [&](std::string& record) {
      put16(record, zip64 ? 45 : 20);  // version needed
      put16(record, 0);                // flags
      put16(record, 8);                // deflated
      put16(record, 0);                // time
      put16(record, 0x4D7C);           // date: 2018-11-28
      put32(record, crc);
      put32(record, static_cast<std::uint32_t>(packed.size()));
      put32(record, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(size));
      put16(record, static_cast<std::uint32_t>(e.name.size()));
      put16(record, static_cast<std::uint32_t>(extra.size()));
    };
    put32(out, 0x04034b50);
    fields(out);
    out += e.name + extra + packed;

    put32(directory, 0x02014b50);
    put16(directory, 20);  // version made by
    fields(directory);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += e.name + extra;
  }
  const auto directory_at = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_at);
  put16(out, 0);
  return out;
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

      {"good.zip", zip({{"hello.txt", hello}})},
      {"slip-parent.zip", zip({{"../escaped.txt", hello}})},
      {"slip-absolute.zip", zip({{"/tmp/escaped.txt", hello}})},
      {"slip-drive.zip", zip({{"C:\\escaped.txt", hello}})},
      {"slip-after-good.zip", zip({{"hello.txt", hello}, {"sub/../../escaped.txt", hello}})},
      {"bad-crc.zip", zip({{"hello.txt", hello, 0x00010000}})},
      {"bad-crc-last.zip", zip({{"first.txt", hello}, {"sub/second.txt", hello}, {"third.txt", hello, 1}})},
      {"truncated.zip", zip({{"hello.txt", hello}}).substr(0, 40)},
      {"huge-size.zip", zip({{"hello.txt", hello, 0, 0xFFFFFFF0}})},
      {"huge-size-zip64.zip", zip({{"hello.txt", hello, 0, ~std::uint64_t{0}}})},
      {"bomb.zip", zip({{"zeros-1.bin", zeros}, {"deep/zeros-2.bin", zeros}, {"deep/zeros-3.bin", zeros}})},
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
