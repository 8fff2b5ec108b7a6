#include "format/text_actions.h"

#include "format/passwords.h"
#include "text/gbk.h"

#include <optional>
#include <random>

namespace quillet::format {
namespace {

// The checks both directions share.
std::optional<TextFailure> request_failure(const TextRequest& request) {
  if (request.repeat.empty() || request.password.empty()) return TextFailure::no_password;
  if (!passwords_agree(request.password, request.repeat)) return TextFailure::passwords_differ;
  if (text::trim(request.text).empty()) return TextFailure::no_text;
  return std::nullopt;
}

}  // namespace

TextCipher random_text_cipher() {
  std::random_device random;
  return random() % 2 == 0 ? TextCipher::aes : TextCipher::blowfish;
}

std::variant<std::string, TextFailure> encrypt_request(const TextRequest& request, TextCipher cipher,
                                                       std::string_view key_seed, EncryptionFormat format) {
  (void)format;  // the strong form is still to come
  if (const auto failure = request_failure(request)) return *failure;
  return encrypt_text(request.text, request.password, cipher, key_seed);
}

std::variant<std::string, TextFailure> decrypt_request(const TextRequest& request, std::string_view key_seed) {
  if (const auto failure = request_failure(request)) return *failure;
  auto plain = open_text(request.text, request.password, key_seed);
  if (!plain) return TextFailure::wrong_password;
  if (plain->empty()) return TextFailure::nothing_decrypted;
  return std::move(*plain);
}

}  // namespace quillet::format
