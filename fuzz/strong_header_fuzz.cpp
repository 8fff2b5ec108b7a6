// The strong format's header and size arithmetic on arbitrary bytes: a header that parses has its
// fields within bounds and is built back into a header that parses to the same fields; the chunk
// plan of any stored size, when there is one, gives that size back. With the first byte odd, the
// checksum is made right first, so that the fields behind it are reached.
#include "check.h"
#include "crypto/digest.h"
#include "format/strong_format.h"

#include <algorithm>
#include <cstring>

namespace strong = quillet::format::strong;
using quillet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 + 8) return 0;
  const bool fix_checksum = data[0] % 2 == 1;
  std::uint64_t stored_size = 0;
  std::memcpy(&stored_size, data + 1, 8);
  data += 9;
  size -= 9;

  for (int exponent = strong::min_exponent; exponent <= strong::max_exponent; ++exponent) {
    if (const auto plan = strong::plan_for_stored(stored_size, exponent)) {
      const std::uint64_t chunk = (std::uint64_t{1} << exponent) + 16;
      require(plan->chunks >= 1 && plan->last_plain < (std::uint64_t{1} << exponent), "a plan in range");
      require(strong::header_size + (plan->chunks - 1) * chunk + plan->last_plain + 16 == stored_size,
              "the plan gives the stored size back");
    }
  }

  strong::HeaderBytes bytes{};
  std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
  if (fix_checksum) {
    const auto digest = quillet::crypto::sha256_digest(std::span(bytes).first(80));
    std::copy_n(digest.begin(), 8, bytes.begin() + 80);
  }
  const auto header = strong::parse_header(bytes);
  if (!header) return 0;
  require(strong::starts_with_magic(bytes), "a parsed header starts with the magic");
  require(header->exponent >= strong::min_exponent && header->exponent <= strong::max_exponent, "exponent in bounds");
  const auto& cost = header->cost;
  require(cost.memory_kib >= strong::least_cost.memory_kib && cost.memory_kib <= strong::greatest_cost.memory_kib &&
              cost.passes >= strong::least_cost.passes && cost.passes <= strong::greatest_cost.passes &&
              cost.lanes >= strong::least_cost.lanes && cost.lanes <= strong::greatest_cost.lanes,
          "cost in bounds");
  const quillet::crypto::Key256 mac_key{};
  const auto built = strong::build_header(*header, mac_key);
  require(built.has_value(), "a parsed header builds");
  require(strong::header_mac_ok(*built, mac_key), "a built header carries its MAC");
  const auto again = strong::parse_header(*built);
  require(again && again->exponent == header->exponent && again->cost == header->cost &&
              again->kdf_salt == header->kdf_salt && again->file_salt == header->file_salt &&
              again->nonce_prefix == header->nonce_prefix && again->key_check == header->key_check,
          "a built header parses to the same fields");
  return 0;
}
