// Encrypting and decrypting a text as the user asks for it: the checks in their order, then the
// text cipher. The text page and the command-line tool both go through here, so the same input
// gives the same text or the same failure in both; each tells the user in its own way.
#pragma once

#include "format/encryption_format.h"
#include "format/text_cipher.h"

#include <string>
#include <string_view>
#include <variant>

namespace quillet::format {

struct TextRequest {
  std::string_view text;      // taken whole, exactly as typed
  std::string_view password;
  std::string_view repeat;    // the password typed a second time
};

// Why a text was not encrypted or decrypted; the checks come in this order.
enum class TextFailure {
  no_password,        // the password or its repetition is empty
  passwords_differ,   // the two differ
  no_text,            // the text is nothing but spaces
  wrong_password,     // decrypting: the text does not carry the password's verifier
  nothing_decrypted,  // decrypting: the text decrypts to nothing (damaged, or an empty text's)
  damaged,            // decrypting a strong text: it is not whole (not base64, or it does not authenticate)
  keys_not_derived,   // strong form: the keys could not be derived (Argon2id got no memory)
};

// The cipher of one encryption, "AES" or "BLF" with even odds, from the system's random source.
[[nodiscard]] TextCipher random_text_cipher();

// The encrypted text in the format asked for, or why there is none. The cipher names the
// compatible form's cipher.
[[nodiscard]] std::variant<std::string, TextFailure> encrypt_request(
    const TextRequest& request, TextCipher cipher, std::string_view key_seed,
    EncryptionFormat format = EncryptionFormat::compatible);

// The plain text of either form (a strong text is known by its prefix), or why there is none.
[[nodiscard]] std::variant<std::string, TextFailure> decrypt_request(const TextRequest& request,
                                                                     std::string_view key_seed);

}  // namespace quillet::format
