// des_seal of one 20 MiB file chunk against libgcrypt's plain DES-ECB over a buffer of the same
// size: the framing (length field, zero fill, key folding) must cost next to nothing and copy
// nothing. Prints the ratio of the fastest runs; exits 1 when it is above 1.1.
#include "crypto/des_seal.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t chunk = 20'971'520;
const std::string key_text = "a derived key text of a few hundred bytes, or so";

void des_seal_chunk(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(quillet::crypto::des_sealed_size(chunk), 0x5A);
  for (auto _ : state) {
    if (!quillet::crypto::des_seal_in_place(buffer, chunk, key_text)) state.SkipWithError("des_seal failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void gcrypt_des_ecb(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(quillet::crypto::des_sealed_size(chunk), 0x5A);
  const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  for (auto _ : state) {
    // A handle per call, as des_seal has.
    gcry_cipher_hd_t handle = nullptr;
    gcry_cipher_open(&handle, GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB, 0);
    gcry_cipher_setkey(handle, key, sizeof key);
    gcry_cipher_encrypt(handle, buffer.data(), buffer.size(), nullptr, 0);
    gcry_cipher_close(handle);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

BENCHMARK(des_seal_chunk)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(gcrypt_des_ecb)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps the fastest time per iteration of each benchmark while printing as usual.
class FastestRuns : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double per_iteration = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto [entry, added] = fastest.try_emplace(run.run_name.function_name, per_iteration);
      if (!added) entry->second = std::min(entry->second, per_iteration);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> fastest;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  FastestRuns reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.fastest.contains("des_seal_chunk") || !reporter.fastest.contains("gcrypt_des_ecb")) return 0;
  const double ratio = reporter.fastest["des_seal_chunk"] / reporter.fastest["gcrypt_des_ecb"];
  std::printf("des_seal / DES-ECB over 20 MiB: %.3f (target at most 1.1)\n", ratio);
  return ratio <= 1.1 ? 0 : 1;
}
