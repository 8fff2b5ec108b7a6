/*
 * Runs single DES-ECB by cutting a buffer into whole batches for a bitsliced vector engine and
 * passing the blocks left over to libgcrypt. Engines are detected once per process. The
 * constructor settles on one engine and, for a vector engine, builds both round-key arrays. run()
 * then shares the batches out, as contiguous ranges, over helper threads and the calling thread.
 */
#include "crypto/des_ecb.h"

#include "crypto/des_bitslice_engines.h"

#include <gcrypt.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace quillet::crypto {
namespace {

// Each thread takes at least this many bytes; smaller buffers are not worth a thread.
constexpr std::size_t min_bytes_per_thread = 256 * 1024;
constexpr std::size_t max_threads = 8;

// Engines are added in enum order, so back() is the widest one found, and libgcrypt is always
// present.
std::vector<DesEngine> detect_engines() {
  std::vector<DesEngine> engines{DesEngine::gcrypt};
#if QUILLET_DES_BITSLICE
  // These also check that the operating system saves the vector registers.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) engines.push_back(DesEngine::avx2);
  if (__builtin_cpu_supports("avx512f")) engines.push_back(DesEngine::avx512);
#endif
  return engines;
}

// Zero for libgcrypt makes run() see no batches, so round_keys_, never built for that engine, is
// never read.
std::size_t batch_bytes(DesEngine engine) {
  switch (engine) {
    case DesEngine::avx2: return detail::avx2_batch_bytes;
    case DesEngine::avx512: return detail::avx512_batch_bytes;
    case DesEngine::gcrypt: break;
  }
  return 0;
}

void run_batches(DesEngine engine, const std::uint64_t* round_keys, std::uint8_t* data, std::size_t batches) {
#if QUILLET_DES_BITSLICE
  if (engine == DesEngine::avx2) detail::des_batches_avx2(round_keys, data, batches);
  if (engine == DesEngine::avx512) detail::des_batches_avx512(round_keys, data, batches);
#else
  (void)engine, (void)round_keys, (void)data, (void)batches;
#endif
}

// One thread per 256 KiB, at least one, at most the smaller of the core count and 8: 1 MiB gives 4
// threads on a machine with 4 or more cores.
std::size_t thread_count(std::size_t bytes) {
  static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(bytes / min_bytes_per_thread, 1, std::min(cores, max_threads));
}

}  // namespace

const std::vector<DesEngine>& available_des_engines() {
  static const std::vector<DesEngine> engines = detect_engines();
  return engines;
}

DesEngine fastest_des_engine() { return available_des_engines().back(); }

// std::min over the enum order gcrypt < avx2 < avx512 lowers a requested engine to the fastest one
// found.
DesEcb::DesEcb(std::span<const std::uint8_t, 8> key, DesEngine engine)
    : engine_(std::min(engine, fastest_des_engine())), gcrypt_(GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB) {
  (void)gcrypt_.set_key(key);  // a failure leaves the handle unusable, which ok() tells
  if (engine_ != DesEngine::gcrypt) {
    round_keys_ = std::make_unique<DesRoundKeyWords[]>(2);
    round_keys_[0] = des_round_key_words(key, false);
    round_keys_[1] = des_round_key_words(key, true);
  }
}

bool DesEcb::encrypt(std::span<std::uint8_t> data) { return run(data, false); }
bool DesEcb::decrypt(std::span<std::uint8_t> data) { return run(data, true); }

bool DesEcb::run(std::span<std::uint8_t> data, bool decrypt) {
  // Both tests come before any write, so data is untouched when this returns false.
  if (!ok() || data.size() % des_block_size != 0) return false;
  const std::size_t batch = batch_bytes(engine_);
  // AVX2 with 5000 bytes: the batch is 2048 bytes, so 2 batches (4096 bytes) go to the vector
  // engine and the last 904 bytes go to libgcrypt.
  const std::size_t batches = batch == 0 ? 0 : data.size() / batch;
  if (batches > 0) {
    const std::uint64_t* keys = round_keys_[decrypt ? 1 : 0].data();
    // Thread t takes batches share(t) to share(t + 1); this thread takes the first share.
    const std::size_t threads = thread_count(batches * batch);
    // With 10 batches and 3 threads the shares are 0, 3, 6, 10: this thread takes batches 0 to 2,
    // the helpers 3 to 5 and 6 to 9.
    const auto share = [&](std::size_t t) { return batches * t / threads; };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
      std::uint8_t* start = data.data() + share(t) * batch;
      const std::size_t count = share(t + 1) - share(t);
      try {
        helpers.emplace_back(run_batches, engine_, keys, start, count);
      } catch (const std::system_error&) {
        run_batches(engine_, keys, start, count);  // no thread to spare: do it here
      }
    }
    run_batches(engine_, keys, data.data(), share(1));
    for (auto& helper : helpers) helper.join();
  }
  // Both data.size() and batch are multiples of 8, so the rest is whole blocks.
  const auto rest = data.subspan(batches * batch);
  if (rest.empty()) return true;
  return decrypt ? gcrypt_.decrypt(rest) : gcrypt_.encrypt(rest);
}

}  // namespace quillet::crypto
