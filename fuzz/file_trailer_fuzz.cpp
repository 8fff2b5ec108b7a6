// parse_trailer on arbitrary bytes; make_trailer then parse_trailer gives verifier and count back.
#include "check.h"
#include "core/file_format.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace core = quillet::core;
using quillet::fuzz::require;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = quillet::fuzz::bytes_of(data, size);
  const auto trailer = core::parse_trailer(bytes);
  require(trailer.has_value() == (bytes.size() == core::trailer_size), "only 34 bytes are a trailer");
  if (trailer) {
    require(trailer->verifier == bytes.substr(0, core::verifier_size), "the verifier is stored as is");
    require(trailer->count >= 0 && trailer->count <= core::max_chunk_count, "a count of two digits at most");
    const std::string_view count = bytes.substr(core::verifier_size);
    if (is_digit(count[0]) && is_digit(count[1])) {
      require(core::make_trailer(trailer->verifier, trailer->count) == bytes, "a well-formed trailer is rebuilt");
    }
  }

  FuzzedDataProvider input(data, size);
  const int count = input.ConsumeIntegralInRange(0, core::max_chunk_count);
  const std::string verifier = input.ConsumeBytesAsString(core::verifier_size);
  if (verifier.size() == core::verifier_size) {
    const auto again = core::parse_trailer(core::make_trailer(verifier, count));
    require(again && again->verifier == verifier && again->count == count, "parse(make(v, n)) == (v, n)");
  }
  return 0;
}
