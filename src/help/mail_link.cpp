/*
 * Turns a FeedbackMessage into a mailto link. feedback_body joins the name, the code and the
 * content into one text. percent_encoded converts the subject and that body from GBK to UTF-8 and
 * escapes every byte outside the unreserved set.
 */
#include "help/mail_link.h"

#include "help/addresses.h"
#include "platform/encoding.h"

namespace quillet::help {
namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string percent_encoded(std::string_view gbk) {
  // Text that is not valid GBK keeps its bytes; encoded, they still cannot end a field.
  const std::string utf8 = platform::gbk_to_utf8(gbk).value_or(std::string(gbk));
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size() * 3);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\r' || c == '\n') {
      // A CR directly followed by LF is taken as one break, so "a\r\nb" becomes a%0D%0Ab and not
      // two breaks.
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      out += "%0D%0A";
    } else if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble first, then low: a space, 0x20, becomes %20.
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

std::string feedback_body(const FeedbackMessage& message) {
  return "问题反馈来自：" + message.name + "\r\n识别码：" + message.code + "\r\n反馈内容：\r\n" + message.content;
}

std::string feedback_mail_link(const FeedbackMessage& message) {
  return "mailto:" + std::string(feedback_mail_address) + "?subject=" + percent_encoded(message.subject) +
         "&body=" + percent_encoded(feedback_body(message));
}

}  // namespace quillet::help
