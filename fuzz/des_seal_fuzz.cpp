// des_unseal, des_unseal_in_place and DesUnsealer on arbitrary sealed bytes and on a well-sealed
// block: the three agree, the unsealer takes the block in pieces of any multiple of 8 and nothing
// after it; des_seal then des_unseal gives the data back.
#include "check.h"
#include "crypto/bytes.h"
#include "crypto/des_seal.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace crypto = quillet::crypto;
using quillet::fuzz::require;

namespace {

// The data unsealed from sealed, after checking that every way of unsealing gives them.
std::string unseal_every_way(const std::string& sealed, const std::string& key, std::size_t piece_size) {
  const std::string whole = crypto::des_unseal(sealed, key);
  require(whole.empty() || whole.size() + crypto::seal_header_size <= sealed.size(), "the data fit in the block");

  std::string buffer = sealed;
  const auto in_place = crypto::des_unseal_in_place(crypto::byte_span(buffer), key);
  require(in_place.has_value() != whole.empty(), "in place and on strings agree on failure");
  if (in_place) require(crypto::char_view(*in_place) == whole, "in place and on strings agree on the data");

  buffer = sealed;
  crypto::DesUnsealer unsealer(key, buffer.size());
  std::string pieces;
  for (std::size_t at = 0; at < buffer.size(); at += piece_size) {
    const auto got = unsealer.next(crypto::byte_span(buffer).subspan(at, std::min(piece_size, buffer.size() - at)));
    if (!got) break;
    pieces += crypto::char_view(*got);
  }
  require(unsealer.done() == !whole.empty(), "the unsealer finishes exactly when the block unseals");
  if (unsealer.done()) {
    require(pieces == whole, "pieces give the same data as the whole block");
    std::string extra(8, '\0');
    require(!unsealer.next(crypto::byte_span(extra)), "nothing is taken after the sealed size");
  }
  return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::size_t piece_size = 8 * input.ConsumeIntegralInRange<std::size_t>(1, 16);
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  (void)unseal_every_way(bytes, key, piece_size);
  const std::string sealed = crypto::des_seal(bytes, key);
  require(sealed.size() == crypto::des_sealed_size(bytes.size()), "the sealed size");
  require(unseal_every_way(sealed, key, piece_size) == bytes, "des_unseal(des_seal(d)) == d");
  return 0;
}
