/*
 * Maps each text failure to a message and icon: input problems get information, a wrong password a
 * warning, damage or underivable keys an error; only the missing-password and missing-text wording
 * depends on the direction.
 */
#include "pages/text/text_messages.h"

namespace quillet::pages {

std::optional<ui::Message> text_failure_message(format::TextFailure failure, bool encrypting) {
  using ui::Icon;
  using ui::Message;
  switch (failure) {
    case format::TextFailure::no_password:
      return Message{encrypting ? "请先输入密码再加密吧..." : "请先输入密码再解密吧...", Icon::information};
    case format::TextFailure::passwords_differ: return Message{"貌似两次输入的密码不一致...", Icon::information};
    case format::TextFailure::no_text:
      return Message{encrypting ? "请输入一些文本再加密吧..." : "请输入一些文本再解密吧...", Icon::information};
    case format::TextFailure::wrong_password: return Message{format::wrong_password_message, Icon::warning};
    case format::TextFailure::nothing_decrypted: return std::nullopt;
    case format::TextFailure::damaged: return Message{"加密文本损坏了...", Icon::error};
    case format::TextFailure::keys_not_derived: return Message{"内存不足，无法计算密钥！", Icon::error};
  }
  // A value outside the listed cases shows no box.
  return std::nullopt;
}

}  // namespace quillet::pages
