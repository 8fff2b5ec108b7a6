// des_seal of one 20 MiB file chunk on each DES engine this processor runs, against libgcrypt's
// plain DES-ECB over a buffer of the same size. Prints the speed-up of each engine from the
// fastest runs; exits 1 when an engine misses its target: 20 times libgcrypt with AVX-512, 8 times
// with AVX2 alone. des_seal on libgcrypt itself, for processors without AVX2, shows what the
// framing costs.
#include "crypto/des_seal.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

namespace crypto = quillet::crypto;

constexpr std::size_t chunk = 20'971'520;
const std::string key_text = "a derived key text of a few hundred bytes, or so";

struct Engine {
  crypto::DesEngine engine;
  const char* name;
  double target;  // the least speed-up over libgcrypt; 0 for none
};

const Engine engines[] = {
    {crypto::DesEngine::gcrypt, "gcrypt", 0},
    {crypto::DesEngine::avx2, "avx2", 8},
    {crypto::DesEngine::avx512, "avx512", 20},
};

void des_seal_chunk(benchmark::State& state, crypto::DesEngine engine) {
  std::vector<std::uint8_t> buffer(crypto::des_sealed_size(chunk), 0x5A);
  for (auto _ : state) {
    if (!crypto::des_seal_in_place(buffer, chunk, key_text, engine)) state.SkipWithError("des_seal failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void gcrypt_des_ecb(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(crypto::des_sealed_size(chunk), 0x5A);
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
  benchmark::RegisterBenchmark("gcrypt_des_ecb", gcrypt_des_ecb)->Unit(benchmark::kMillisecond)->Repetitions(5);
  const auto& available = crypto::available_des_engines();
  for (const auto& e : engines) {
    if (std::find(available.begin(), available.end(), e.engine) == available.end()) continue;
    benchmark::RegisterBenchmark((std::string("des_seal_chunk/") + e.name).c_str(), des_seal_chunk, e.engine)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5);
  }
  FastestRuns reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const auto reference = reporter.fastest.find("gcrypt_des_ecb");
  if (reference == reporter.fastest.end()) return 0;
  bool pass = true;
  std::printf("speed-up of des_seal over libgcrypt DES-ECB on 20 MiB (%.0f MB/s):\n", chunk / reference->second / 1e6);
  for (const auto& e : engines) {
    const auto measured = reporter.fastest.find(std::string("des_seal_chunk/") + e.name);
    if (measured == reporter.fastest.end()) continue;
    const double ratio = reference->second / measured->second;
    std::printf("  %-7s %6.2f  (%.0f MB/s", e.name, ratio, chunk / measured->second / 1e6);
    if (e.target > 0) std::printf("; target at least %g", e.target);
    std::printf(")\n");
    pass = pass && ratio >= e.target;
  }
  return pass ? 0 : 1;
}
