/*
 * Caches Argon2id master keys for a job. master_key finds or makes the entry for a password, salt
 * and cost under the map lock, then derives the key under the entry's own lock. Threads therefore
 * share one derivation per entry, while different entries proceed in parallel. encryption_master
 * first fixes the job's KDF salt for the password.
 */
#include "format/strong_key_cache.h"

#include "crypto/random.h"
#include "format/strong_keys.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quillet::format {

struct StrongKeyCache::State {
  // One derivation: its own lock, so a second thread asking for the same key waits for the
  // first instead of deriving it again.
  struct Entry {
    std::mutex mutex;
    std::optional<crypto::Key256> key;
  };
  std::mutex mutex;  // guards the two maps, never held while deriving
  std::map<std::string, std::shared_ptr<Entry>> keys;  // by password, salt and cost
  std::map<std::string, strong::Salt> encryption_salts;  // by password

  ~State() {
    // Zeroes each derived key when the cache goes away.
    for (auto& [name, entry] : keys) {
      if (entry->key) entry->key->fill(0);
    }
  }
};

StrongKeyCache::StrongKeyCache() : state_(std::make_unique<State>()) {}
StrongKeyCache::~StrongKeyCache() = default;

namespace strong {
namespace {

std::string entry_name(std::string_view password, const Salt& salt, const crypto::Argon2Cost& cost) {
  std::string name(password);
  name.append(reinterpret_cast<const char*>(salt.data()), salt.size());
  // The salt and cost take a fixed 28 bytes after the password, so the name's length fixes the
  // password's length and two different triples never share a name.
  for (const std::uint32_t value : {cost.memory_kib, cost.passes, cost.lanes}) {
    name.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  return name;
}

}  // namespace

std::optional<crypto::Key256> master_key(StrongKeyCache& cache, std::string_view password, const Salt& salt,
                                         const crypto::Argon2Cost& cost) {
  StrongKeyCache::State& state = cache.state();
  std::shared_ptr<StrongKeyCache::State::Entry> entry;
  {
    const std::lock_guard lock(state.mutex);
    auto& slot = state.keys[entry_name(password, salt, cost)];
    if (!slot) slot = std::make_shared<StrongKeyCache::State::Entry>();
    entry = slot;
  }
  const std::lock_guard lock(entry->mutex);
  // An empty key, whether new or left by a failed derivation, is derived here.
  if (!entry->key) entry->key = crypto::argon2id(password, salt, cost);
  return entry->key;
}

std::optional<EncryptionMaster> encryption_master(StrongKeyCache& cache, std::string_view password) {
  StrongKeyCache::State& state = cache.state();
  Salt salt{};
  {
    const std::lock_guard lock(state.mutex);
    const auto [at, drawn] = state.encryption_salts.try_emplace(std::string(password));
    // Only a new entry draws a salt; later calls for the same password reuse it, so every file the
    // job encrypts under that password shares one derivation.
    if (drawn) crypto::random_bytes(at->second);
    salt = at->second;
  }
  const auto master = master_key(cache, password, salt, written_cost);
  if (!master) return std::nullopt;
  return EncryptionMaster{salt, *master};
}

}  // namespace strong
}  // namespace quillet::format
