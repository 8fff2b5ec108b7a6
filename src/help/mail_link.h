// The mail link that hands a feedback message to the user's mail program.
#pragma once

#include <string>
#include <string_view>

namespace quillet::help {

// What the feedback window's boxes hold, in GBK.
struct FeedbackMessage {
  std::string name;
  std::string code;
  std::string subject;
  std::string content;
};

// The body of the message: who sends it, the identification code, and the text.
[[nodiscard]] std::string feedback_body(const FeedbackMessage& message);

// "mailto:" + the feedback address + "?subject=...&body=...". Subject and body are written as
// UTF-8 and percent-encoded, every line break as %0D%0A, so nothing typed into the boxes can end
// a field or add a header (cc, bcc, attachments) to the message.
[[nodiscard]] std::string feedback_mail_link(const FeedbackMessage& message);

// Percent-encodes the UTF-8 form of a GBK text: only letters, digits and "-._~" stay as they are;
// CR LF, a lone CR and a lone LF all become %0D%0A.
[[nodiscard]] std::string percent_encoded(std::string_view gbk);

}  // namespace quillet::help
