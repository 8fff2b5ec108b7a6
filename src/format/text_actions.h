// Encrypting and decrypting a text as the user asks for it: the checks in their order, each with
// its message, then the text cipher. The text page and the command-line tool both go through here,
// so the same input gives the same texts and messages in both.
#pragma once

#include "format/text_cipher.h"
#include "ui/message_boxes.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillet::core {

struct TextRequest {
  std::string_view text;      // taken whole, exactly as typed
  std::string_view password;
  std::string_view repeat;    // the password typed a second time
};

// The cipher of one encryption, "AES" or "BLF" with even odds, from the system's random source.
[[nodiscard]] TextCipher random_text_cipher();

// The encrypted text; nullopt after a message when a password is missing, the two differ, or the
// text is nothing but spaces.
[[nodiscard]] std::optional<std::string> encrypt_request(const TextRequest& request, TextCipher cipher,
                                                         std::string_view key_seed, platform::MessageBoxes& boxes);

// The plain text; nullopt after a message for the same checks or a wrong password, and nullopt
// without one when the text decrypts to nothing.
[[nodiscard]] std::optional<std::string> decrypt_request(const TextRequest& request, std::string_view key_seed,
                                                         platform::MessageBoxes& boxes);

}  // namespace quillet::core
