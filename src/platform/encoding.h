// Conversion between GBK (code page 936) and the system's own encodings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::platform {

// GBK <-> UTF-8. nullopt when the input holds a sequence the other side cannot express.
[[nodiscard]] std::optional<std::string> gbk_to_utf8(std::string_view gbk);
[[nodiscard]] std::optional<std::string> utf8_to_gbk(std::string_view utf8);

}  // namespace quillet::platform
