#include "crypto/argon2.h"

#include "crypto/cipher_handle.h"

#include <gcrypt.h>

#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace quillet::crypto {
namespace {

// libgcrypt hands out the segments of one slice of the lanes as jobs and waits for them all
// before the next slice; each job gets a thread of its own here, or runs at once without one.
struct LaneThreads {
  std::vector<std::thread> running;

  static int dispatch(void* context, gcry_kdf_job_fn_t job, void* job_data) {
    auto& threads = *static_cast<LaneThreads*>(context);
    try {
      threads.running.emplace_back(job, job_data);
    } catch (const std::system_error&) {
      job(job_data);
    }
    return 0;
  }
  static int wait_all(void* context) {
    auto& threads = *static_cast<LaneThreads*>(context);
    for (auto& thread : threads.running) thread.join();
    threads.running.clear();
    return 0;
  }
  ~LaneThreads() { (void)wait_all(this); }
};

struct KdfClose {
  void operator()(gcry_kdf_hd_t handle) const { gcry_kdf_close(handle); }
};

}  // namespace

std::optional<Key256> argon2id(std::string_view password, std::span<const std::uint8_t> salt, const Argon2Cost& cost) {
  ensure_gcrypt_ready();
  Key256 key{};
  const unsigned long parameters[] = {key.size(), cost.passes, cost.memory_kib, cost.lanes};
  gcry_kdf_hd_t opened = nullptr;
  if (gcry_kdf_open(&opened, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, parameters, 4, password.data(), password.size(),
                    salt.data(), salt.size(), nullptr, 0, nullptr, 0) != 0) {
    return std::nullopt;
  }
  const std::unique_ptr<gcry_kdf_handle, KdfClose> handle(opened);
  LaneThreads threads;
  const gcry_kdf_thread_ops_t ops{&threads, &LaneThreads::dispatch, &LaneThreads::wait_all};
  const bool computed = gcry_kdf_compute(handle.get(), cost.lanes > 1 ? &ops : nullptr) == 0;
  if (!computed || gcry_kdf_final(handle.get(), key.size(), key.data()) != 0) return std::nullopt;
  return key;
}

}  // namespace quillet::crypto
