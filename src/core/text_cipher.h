// The encrypted text forms. Both end in the verifier of the derived key text, "|" and three
// characters; the body before them is
//   current form: cfb_b64_encrypt of the text, the three characters naming the cipher ("AES", "BLF");
//   older form:   aes_hex_encrypt of the text, the three characters the key size ("128", "192", "256").
#pragma once

#include "platform/message_boxes.h"

#include <string>
#include <string_view>

namespace quillet::core {

enum class TextCipher { aes, blowfish };

// The current form. key_seed is the key seed block of derive_key_text.
[[nodiscard]] std::string encrypt_text(std::string_view plain, std::string_view password, TextCipher cipher,
                                       std::string_view key_seed);

// The older form, which the system still writes for the remembered password.
[[nodiscard]] std::string encrypt_text_legacy(std::string_view plain, std::string_view password, int key_size,
                                              std::string_view key_seed);

// Reads either form. A text without the password's verifier 36 bytes before its end gets the
// wrong-password message and an empty result; a damaged body gives a wrong or empty text.
[[nodiscard]] std::string decrypt_text(std::string_view text, std::string_view password, std::string_view key_seed,
                                       platform::MessageBoxes& boxes);

}  // namespace quillet::core
