/*
 * Runs a user's text request through the shared checks, then through the strong form or the
 * compatible form, and folds each form's own failure into one TextFailure. Decrypting chooses the
 * form by the text's prefix, not by a setting.
 */
#include "format/text_actions.h"

#include "format/passwords.h"
#include "format/strong_text.h"
#include "text/gbk.h"

#include <optional>
#include <random>

namespace quillet::format {
namespace {

// The checks both directions share.
std::optional<TextFailure> request_failure(const TextRequest& request) {
  // Both directions demand the repeated password, so decrypting also fails with no_password when
  // the repeat is empty.
  if (request.repeat.empty() || request.password.empty()) return TextFailure::no_password;
  if (!passwords_agree(request.password, request.repeat)) return TextFailure::passwords_differ;
  if (text::trim(request.text).empty()) return TextFailure::no_text;
  return std::nullopt;
}

TextFailure text_failure(StrongTextFailure failure) {
  switch (failure) {
    case StrongTextFailure::damaged: return TextFailure::damaged;
    case StrongTextFailure::wrong_password: return TextFailure::wrong_password;
    case StrongTextFailure::keys_not_derived: return TextFailure::keys_not_derived;
  }
  // Reached only for a value outside the enum, which is reported as damaged.
  return TextFailure::damaged;
}

// The text, or why there is none.
std::variant<std::string, TextFailure> text_or_failure(std::variant<std::string, StrongTextFailure> result) {
  if (const auto* failure = std::get_if<StrongTextFailure>(&result)) return text_failure(*failure);
  return std::move(std::get<std::string>(result));
}

}  // namespace

TextCipher random_text_cipher() {
  std::random_device random;
  // The parity of one value from the system's random source picks the cipher.
  return random() % 2 == 0 ? TextCipher::aes : TextCipher::blowfish;
}

std::variant<std::string, TextFailure> encrypt_request(const TextRequest& request, TextCipher cipher,
                                                       std::string_view key_seed, EncryptionFormat format) {
  if (const auto failure = request_failure(request)) return *failure;
  // The strong form ignores cipher and key_seed; they shape only the compatible form.
  if (format == EncryptionFormat::strong) return text_or_failure(encrypt_strong_text(request.text, request.password));
  return encrypt_text(request.text, request.password, cipher, key_seed);
}

std::variant<std::string, TextFailure> decrypt_request(const TextRequest& request, std::string_view key_seed) {
  if (const auto failure = request_failure(request)) return *failure;
  if (is_strong_text(request.text)) {
    auto opened = text_or_failure(open_strong_text(request.text, request.password));
    const auto* plain = std::get_if<std::string>(&opened);
    // An empty result that authenticated is still reported as nothing_decrypted, as in the
    // compatible branch.
    if (plain && plain->empty()) return TextFailure::nothing_decrypted;
    return opened;
  }
  auto plain = open_text(request.text, request.password, key_seed);
  // open_text gives nullopt only when the verifier does not match, so that is the only case
  // reported here as a wrong password.
  if (!plain) return TextFailure::wrong_password;
  if (plain->empty()) return TextFailure::nothing_decrypted;
  return std::move(*plain);
}

}  // namespace quillet::format
