// Conversion between GBK (code page 936) and other encodings. Every conversion refuses what the
// other side cannot express instead of replacing it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::platform {

// GBK <-> UTF-8.
[[nodiscard]] std::optional<std::string> gbk_to_utf8(std::string_view gbk);
[[nodiscard]] std::optional<std::string> utf8_to_gbk(std::string_view utf8);

// UTF-16 (code units in the machine's byte order) -> UTF-8; nullopt for an unpaired surrogate.
[[nodiscard]] std::optional<std::string> utf16_to_utf8(std::u16string_view utf16);

#ifndef _WIN32
// Between two encodings named as iconv names them ("GBK", "UTF-8", a locale's codeset).
[[nodiscard]] std::optional<std::string> convert_encoding(const std::string& to, const std::string& from,
                                                         std::string_view text);
#endif

}  // namespace quillet::platform
