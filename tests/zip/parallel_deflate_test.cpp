/*
 * Drives deflate_in_blocks through an in-memory Pipe whose reader hands out at most 7000 bytes per
 * call and whose writer collects the output, then checks the result with zlib. One test inflates
 * the raw output and compares it, the size, the compressed size and the CRC-32 with the input, and
 * bounds how much incompressible data grows. The other makes one chosen read or write fail and
 * expects the matching DeflateFailure. Inputs are deterministic: numbered text lines, or Mersenne
 * Twister noise from a fixed seed.
 */
#include "zip/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <variant>

namespace quillet::zip {
namespace {

std::string text_bytes(std::size_t n) {
  std::string text;
  // Line numbers run through line*37 mod 1000, so lines vary instead of counting up; the result is
  // then cut to exactly n bytes, possibly mid-line.
  for (int line = 0; text.size() < n; ++line) text += "entry " + std::to_string(line * 37 % 1000) + " of the list\n";
  text.resize(n);
  return text;
}

std::string inflate_raw(const std::string& stream) {
  z_stream z{};
  // Negative window bits select a raw deflate stream with no zlib header or trailer.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "<no inflater>";
  // The output room is 1 MiB, and the inputs inflated here are at most 300,000 bytes, so a whole
  // stream fits in one Z_FINISH call.
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Both conditions matter: the stream must reach its final block, and no input may be left after
  // it.
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole ? out : "<not one whole stream>";
}

// The input handed out in reads of uneven sizes; the read numbered fail_read fails, as does the
// write numbered fail_write.
struct Pipe {
  Pipe(std::string bytes, int failing_read = -1, int failing_write = -1)
      : input(std::move(bytes)), fail_read(failing_read), fail_write(failing_write) {}

  std::string input;
  int fail_read;
  int fail_write;
  std::string output;
  std::size_t at = 0;
  int reads = 0;
  int writes = 0;

  std::variant<DeflateTotals, DeflateFailure> run(const DeflateLayout& layout) {
    return deflate_in_blocks(
        [this](std::span<std::uint8_t> buffer) -> std::optional<std::size_t> {
          // Counts every call. With fail_read at -1 no call number matches, so reads never fail.
          if (reads++ == fail_read) return std::nullopt;
          // Because of the 7000-byte cap, a 65,536-byte block needs at least ten reads (nine of
          // 7000 and one of 2536); once the input is used up, n is 0.
          const std::size_t n = std::min({buffer.size(), input.size() - at, std::size_t{7000}});
          std::memcpy(buffer.data(), input.data() + at, n);
          at += n;
          return n;
        },
        [this](std::span<const std::uint8_t> bytes) {
          // Same numbering for writes; a false return is the writer's failure.
          if (writes++ == fail_write) return false;
          output.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          return true;
        },
        layout);
  }
};

std::string noise_bytes(std::size_t n) {
  std::mt19937 random(5);
  std::string bytes(n, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Blocks larger than the probe and smaller; noise comes out stored whether the probe or the full
// deflate finds that it does not shrink.
TEST(ParallelDeflate, ShortReadsStillMakeWholeBlocksAndTheTotalsOfTheWholeInput) {
  struct Case {
    std::string input;
    std::size_t block;
  };
  for (const auto& [input, block] : {Case{text_bytes(300'000), 65'536}, Case{text_bytes(100'000), 20'000},
                                     Case{noise_bytes(300'000), 65'536}, Case{noise_bytes(100'000), 20'000}}) {
    Pipe pipe{input};
    const auto result = pipe.run({block, 2});
    ASSERT_TRUE(std::holds_alternative<DeflateTotals>(result)) << block;
    const auto totals = std::get<DeflateTotals>(result);
    EXPECT_EQ(inflate_raw(pipe.output), input) << block;
    EXPECT_EQ(totals.size, input.size());
    EXPECT_EQ(totals.compressed, pipe.output.size());
    EXPECT_EQ(totals.crc, crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));
    // A stored deflate block holds at most 65,535 bytes and adds 5 bytes of header. The bound
    // therefore allows 5 bytes for each 65,535-byte piece of each block. For 300,000 bytes in
    // 65,536-byte blocks, that is (4 + 1) × (1 + 1) × 5 = 50 bytes over the input.
    EXPECT_LE(pipe.output.size(), input.size() + 5 * (input.size() / block + 1) * (block / 65'535 + 1)) << block;
  }
}

TEST(ParallelDeflate, AFailedReadOrWriteStopsEveryBlockAndIsReported) {
  struct Case {
    int fail_read;
    int fail_write;
    DeflateFailure failure;
  };
  // Read 30 comes after at most 30 × 7000 = 210,000 bytes, well inside the 400,000-byte input, so
  // that failure lands mid-stream. Read 0 and write 0 fail at the very start.
  for (const auto& c : {Case{0, -1, DeflateFailure::read}, Case{30, -1, DeflateFailure::read},
                        Case{-1, 0, DeflateFailure::write}, Case{-1, 3, DeflateFailure::write}}) {
    Pipe pipe{text_bytes(400'000), c.fail_read, c.fail_write};
    const auto result = pipe.run({32'768, 3});
    ASSERT_TRUE(std::holds_alternative<DeflateFailure>(result)) << c.fail_read << " " << c.fail_write;
    EXPECT_EQ(std::get<DeflateFailure>(result), c.failure) << c.fail_read << " " << c.fail_write;
  }
}

}  // namespace
}  // namespace quillet::zip
