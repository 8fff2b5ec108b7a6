// The strong text form: "QLT1:" and the standard base64 (with padding, no line breaks) of the
// bytes a strong file of the text's bytes would hold. Reading it, spaces and line breaks inside
// and around it are passed over, as mail wraps long lines.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace quillet::format {

inline constexpr std::string_view strong_text_prefix = "QLT1:";

// Whether the text, spaces and line breaks around it aside, begins with the prefix.
[[nodiscard]] bool is_strong_text(std::string_view text);

enum class StrongTextFailure {
  damaged,           // not base64, or its bytes do not authenticate
  wrong_password,    // the key check is not the password's
  keys_not_derived,  // Argon2id got no memory
};

[[nodiscard]] std::variant<std::string, StrongTextFailure> encrypt_strong_text(std::string_view plain,
                                                                               std::string_view password);

// The plain bytes of a strong text, exactly as they were encrypted.
[[nodiscard]] std::variant<std::string, StrongTextFailure> open_strong_text(std::string_view text,
                                                                            std::string_view password);

}  // namespace quillet::format
