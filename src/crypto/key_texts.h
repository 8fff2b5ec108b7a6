// The built-in key texts. Each is a setting whose default is built into the program: a value
// found under its name is used when it is well-formed, otherwise the default.
//
// Files and texts move only between installations that use the same key seed block; the
// remembered password needs the same recovery key text for writing and reading, and the stored
// locker values the same locker key text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::crypto {

inline constexpr std::size_t key_text_length = 1024;

// Setting names.
inline constexpr std::string_view key_seed_name = "keyseed";
inline constexpr std::string_view recovery_key_name = "recoverykey";
inline constexpr std::string_view locker_key_name = "lockerkey";

struct KeyTexts {
  std::string key_seed;      // 1024 lowercase ASCII letters and digits, the input of derive_key_text
  std::string recovery_key;  // 1024 uppercase hexadecimal digits, protects the remembered password
  std::string locker_key;    // 1024 uppercase hexadecimal digits, key of the entry password's values
};

[[nodiscard]] bool is_key_seed(std::string_view text);
[[nodiscard]] bool is_hex_key_text(std::string_view text);

[[nodiscard]] KeyTexts default_key_texts();

// lookup answers a setting name with its value, or nullopt when it is not set.
using KeyTextLookup = std::function<std::optional<std::string>(std::string_view name)>;
[[nodiscard]] KeyTexts load_key_texts(const KeyTextLookup& lookup);

}  // namespace quillet::crypto
