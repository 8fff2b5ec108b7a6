// The derivations a StrongKeyCache keeps: Argon2id once per password, salt and cost for the whole
// job, and for encryption one KDF salt per password, drawn at its first use. Safe to call from
// several threads at once; a derivation of one password does not hold up another's.
#pragma once

#include "format/strong_format.h"
#include "format/strong_key_cache.h"

#include <optional>
#include <string_view>

namespace quillet::format::strong {

// The master key of password under salt and cost; nullopt when Argon2id failed (its memory could
// not be had), which is not kept: a later call tries again.
[[nodiscard]] std::optional<crypto::Key256> master_key(StrongKeyCache& cache, std::string_view password,
                                                       const Salt& salt, const crypto::Argon2Cost& cost);

struct EncryptionMaster {
  Salt kdf_salt;
  crypto::Key256 master;
};
// The KDF salt of the job for password (drawn on first use) and the master key under it with the
// written cost.
[[nodiscard]] std::optional<EncryptionMaster> encryption_master(StrongKeyCache& cache, std::string_view password);

}  // namespace quillet::format::strong
