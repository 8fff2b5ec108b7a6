#include "pages/text/text_messages.h"

namespace quillet::core {

std::optional<platform::Message> text_failure_message(TextFailure failure, bool encrypting) {
  using platform::Icon;
  using platform::Message;
  switch (failure) {
    case TextFailure::no_password:
      return Message{encrypting ? "请先输入密码再加密吧..." : "请先输入密码再解密吧...", Icon::information};
    case TextFailure::passwords_differ: return Message{"貌似两次输入的密码不一致...", Icon::information};
    case TextFailure::no_text:
      return Message{encrypting ? "请输入一些文本再加密吧..." : "请输入一些文本再解密吧...", Icon::information};
    case TextFailure::wrong_password: return Message{wrong_password_message, Icon::warning};
    case TextFailure::nothing_decrypted: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quillet::core
