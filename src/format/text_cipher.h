// The encrypted text forms. Both end in the verifier of the derived key text, "|" and three
// characters; the body before them is
//   current form: cfb_b64_encrypt of the text, the three characters naming the cipher ("AES", "BLF");
//   older form:   aes_hex_encrypt of the text, the three characters the key size ("128", "192", "256").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::format {

enum class TextCipher { aes, blowfish };

// The current form. key_seed is the key seed block of derive_key_text.
[[nodiscard]] std::string encrypt_text(std::string_view plain, std::string_view password, TextCipher cipher,
                                       std::string_view key_seed);

// The older form, which the system still writes for the remembered password.
[[nodiscard]] std::string encrypt_text_legacy(std::string_view plain, std::string_view password, int key_size,
                                              std::string_view key_seed);

// Reads either form. nullopt when the text does not carry the password's verifier 36 bytes
// before its end (a wrong password, or a text that was never encrypted); a damaged body gives a
// wrong or empty text.
[[nodiscard]] std::optional<std::string> open_text(std::string_view text, std::string_view password,
                                                   std::string_view key_seed);

// What the user is told of a text that does not open under the password given: the text page,
// and the recovery of a remembered password.
inline constexpr std::string_view wrong_password_message = "您的密码输入错误！请重新输入或使用密码找回！";

}  // namespace quillet::format
