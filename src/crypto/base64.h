// Base64 of RFC 4648: alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::crypto {

[[nodiscard]] std::string base64_encode(std::string_view bytes);

// nullopt for anything but a well-formed encoding: a length that is not a multiple of 4, a
// character outside the alphabet, or padding anywhere but at the end.
[[nodiscard]] std::optional<std::string> base64_decode(std::string_view text);

}  // namespace quillet::crypto
