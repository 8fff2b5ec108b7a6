// base64_decode on arbitrary text; encode then decode gives any bytes back.
#include "check.h"
#include "crypto/base64.h"

using quillet::crypto::base64_decode;
using quillet::crypto::base64_encode;
using quillet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = quillet::fuzz::bytes_of(data, size);

  if (const auto decoded = base64_decode(input)) {
    // What was accepted has the encoded length of what it gave, and its own encoding reads the same.
    const std::string again = base64_encode(*decoded);
    require(again.size() == input.size(), "an accepted text has the encoded length of its bytes");
    require(base64_decode(again) == decoded, "the encoding of decoded bytes decodes to them");
  }
  require(base64_decode(base64_encode(input)) == input, "decode(encode(bytes)) == bytes");
  return 0;
}
