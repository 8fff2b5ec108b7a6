#include "format/text_actions.h"

#include "format/passwords.h"
#include "text/gbk.h"

#include <random>

namespace quillet::core {
namespace {

using platform::Icon;

constexpr std::string_view passwords_differ = "貌似两次输入的密码不一致...";

// The checks both directions share; false after the message.
bool request_ok(const TextRequest& request, std::string_view no_password, std::string_view no_text,
                platform::MessageBoxes& boxes) {
  if (request.repeat.empty() || request.password.empty()) {
    boxes.inform(no_password, Icon::information);
    return false;
  }
  if (!passwords_agree(request.password, request.repeat)) {
    boxes.inform(passwords_differ, Icon::information);
    return false;
  }
  if (text::trim(request.text).empty()) {
    boxes.inform(no_text, Icon::information);
    return false;
  }
  return true;
}

}  // namespace

TextCipher random_text_cipher() {
  std::random_device random;
  return random() % 2 == 0 ? TextCipher::aes : TextCipher::blowfish;
}

std::optional<std::string> encrypt_request(const TextRequest& request, TextCipher cipher, std::string_view key_seed,
                                           platform::MessageBoxes& boxes) {
  if (!request_ok(request, "请先输入密码再加密吧...", "请输入一些文本再加密吧...", boxes)) return std::nullopt;
  return encrypt_text(request.text, request.password, cipher, key_seed);
}

std::optional<std::string> decrypt_request(const TextRequest& request, std::string_view key_seed,
                                           platform::MessageBoxes& boxes) {
  if (!request_ok(request, "请先输入密码再解密吧...", "请输入一些文本再解密吧...", boxes)) return std::nullopt;
  std::string plain = decrypt_text(request.text, request.password, key_seed, boxes);
  if (plain.empty()) return std::nullopt;
  return plain;
}

}  // namespace quillet::core
