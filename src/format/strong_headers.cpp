/*
 * Builds a new strong header under a password and opens an existing one. Both get the master key
 * through the job's StrongKeyCache and return the header bytes, fields and file keys together as a
 * Sealing.
 */
#include "format/strong_headers.h"

#include "crypto/random.h"
#include "format/strong_keys.h"

#include <algorithm>

namespace quillet::format::strong {

std::optional<Sealing> new_header(StrongKeyCache& cache, std::string_view password, int exponent) {
  const auto master = encryption_master(cache, password);
  if (!master) return std::nullopt;
  Header fields;
  fields.exponent = exponent;
  fields.cost = written_cost;
  fields.kdf_salt = master->kdf_salt;
  // The KDF salt is shared by the job's files under one password, so only the file salt and the
  // nonce prefix are drawn per file.
  crypto::random_bytes(fields.file_salt);
  crypto::random_bytes(fields.nonce_prefix);
  const auto check = key_check(master->master, fields.kdf_salt);
  const auto keys = file_keys(master->master, fields.file_salt);
  if (!check || !keys) return std::nullopt;
  fields.key_check = *check;
  const auto bytes = build_header(fields, keys->mac);
  if (!bytes) return std::nullopt;
  return Sealing{*bytes, fields, *keys};
}

std::variant<Sealing, HeaderFailure> open_header(StrongKeyCache& cache, std::span<const std::uint8_t, header_size> bytes,
                                                 std::string_view password) {
  const auto fields = parse_header(bytes);
  if (!fields) return HeaderFailure::damaged;
  const auto master = master_key(cache, password, fields->kdf_salt, fields->cost);
  if (!master) return HeaderFailure::keys_not_derived;
  const auto check = key_check(*master, fields->kdf_salt);
  const auto keys = file_keys(*master, fields->file_salt);
  if (!check || !keys) return HeaderFailure::keys_not_derived;
  // The key check comes before the MAC because the MAC key derives from the same master key;
  // otherwise a wrong password would read as damage.
  if (*check != fields->key_check) return HeaderFailure::wrong_password;
  if (!header_mac_ok(bytes, keys->mac)) return HeaderFailure::damaged;
  HeaderBytes copy{};
  std::ranges::copy(bytes, copy.begin());
  return Sealing{copy, *fields, *keys};
}

}  // namespace quillet::format::strong
