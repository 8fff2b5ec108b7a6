// The header of a new strong file or text under a password, and the opening of one's header under
// a password, with the job's key cache.
#pragma once

#include "format/strong_format.h"
#include "format/strong_key_cache.h"

#include <string_view>
#include <variant>

namespace quillet::format::strong {

struct Sealing {
  HeaderBytes bytes;
  Header fields;
  FileKeys keys;
};

// Why a header does not open.
enum class HeaderFailure {
  damaged,           // a wrong field, checksum or MAC, or a cost out of bounds
  wrong_password,    // the key check is not the password's
  keys_not_derived,  // Argon2id failed (no memory) or libgcrypt failed
};

// A fresh header for password, with the job's KDF salt and a new file salt and nonce prefix;
// nullopt when the keys could not be derived.
[[nodiscard]] std::optional<Sealing> new_header(StrongKeyCache& cache, std::string_view password,
                                                int exponent = written_exponent);

// The header's fields and keys under password, checked in this order: fields and checksum, cost,
// key check, MAC.
[[nodiscard]] std::variant<Sealing, HeaderFailure> open_header(StrongKeyCache& cache,
                                                               std::span<const std::uint8_t, header_size> bytes,
                                                               std::string_view password);

}  // namespace quillet::format::strong
