// parse_trailer on arbitrary bytes takes exactly the well-formed trailers; make_trailer then
// parse_trailer gives verifier and count back.
#include "check.h"
#include "format/file_format.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace format = quillet::format;
using quillet::fuzz::require;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = quillet::fuzz::bytes_of(data, size);
  const auto trailer = format::parse_trailer(bytes);
  // The reference takes exactly trailer_size bytes, hexadecimal digits of either case for the
  // verifier part and decimal digits for the rest.
  const bool well_formed = bytes.size() == format::trailer_size &&
                           std::ranges::all_of(bytes.substr(0, format::verifier_size), is_hex_digit) &&
                           std::ranges::all_of(bytes.substr(format::verifier_size), is_digit);
  require(trailer.has_value() == well_formed, "a trailer is 32 hexadecimal digits and two decimal digits");
  if (trailer) {
    require(trailer->verifier == bytes.substr(0, format::verifier_size), "the verifier is stored as is");
    // Whatever two digits are read, the count must lie from 0 to max_chunk_count.
    require(trailer->count >= 0 && trailer->count <= format::max_chunk_count, "a count of two digits at most");
    // Rebuilding must give the very bytes read, which the verifier kept as it was, in its own
    // case, makes possible.
    require(format::make_trailer(trailer->verifier, trailer->count) == bytes, "a trailer is rebuilt");
  }

  // A second provider reads the same input from its start, so the round trip does not depend on
  // the checks above.
  FuzzedDataProvider input(data, size);
  const int count = input.ConsumeIntegralInRange(0, format::max_chunk_count);
  std::string verifier = input.ConsumeBytesAsString(format::verifier_size);
  // Each byte becomes a lower-case hexadecimal digit by its value modulo 16, for example 123 gives
  // 123 % 16 = 11, which is 'b'.
  for (char& c : verifier) c = "0123456789abcdef"[static_cast<unsigned char>(c) % 16];
  // When the input runs short fewer than verifier_size bytes come back, and no round trip is
  // tried.
  if (verifier.size() == format::verifier_size) {
    const auto again = format::parse_trailer(format::make_trailer(verifier, count));
    require(again && again->verifier == verifier && again->count == count, "parse(make(v, n)) == (v, n)");
  }
  return 0;
}
