/*
 * Converts a download link between a plain address (http, ftp or ed2k) and three wrapped forms,
 * each a prefix plus Base64 of the address with form-specific text around it, none for qq.
 * Unwrapping goes through link_base64_decode, which skips blanks and CR LF pairs and stops a
 * four-character group at its first non-alphabet character. convert_from first reduces the given
 * text to its plain form, then wraps that plain text into each of the other forms. Text with no
 * expected prefix gives waiting_text.
 */
#include "tools/link_converter.h"

#include "crypto/base64.h"
#include "crypto/bytes.h"
#include "text/gbk.h"

namespace quillet::tools {
namespace {

constexpr std::string_view thunder_prefix = "thunder://";
constexpr std::string_view flashget_prefix = "flashget://";
constexpr std::string_view qq_prefix = "qqdl://";
constexpr std::string_view thunder_head = "AA";
constexpr std::string_view thunder_foot = "ZZ";
constexpr std::string_view flashget_mark = "[FLASHGET]";

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  // Only the text is lowered, so the prefixes passed in must already be lowercase for the match to
  // ignore case.
  return text.size() >= prefix.size() && text::to_lower_ascii(text.substr(0, prefix.size())) == prefix;
}

int alphabet_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // "=" padding and any other character give -1, which ends the current group in
  // link_base64_decode.
  return -1;
}

// The text without ASCII blanks, ideographic blanks and CR LF pairs.
std::string without_breaks(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = text::char_length(text, at);
    const std::string_view c = text.substr(at, length);
    if (c == " " || c == text::full_width_space) {
      at += length;
    } else if (text.substr(at, 2) == "\r\n") {
      at += 2;
    } else {
      kept.append(c);
      at += length;
    }
  }
  return kept;
}

// The decoded bytes read as text, with head and foot bytes cut off each end; empty when nothing
// is left between them.
std::string between(std::string_view encoded, std::size_t head, std::size_t foot) {
  const std::string bytes = link_base64_decode(encoded);
  const std::string_view text = crypto::text_of(bytes);
  if (text.size() <= head + foot) return {};
  return std::string(text.substr(head, text.size() - head - foot));
}

}  // namespace

bool is_plain_address(std::string_view text) {
  return starts_with_ignoring_case(text, "http://") || starts_with_ignoring_case(text, "ftp://") ||
         starts_with_ignoring_case(text, "ed2k://");
}

std::string thunder_convert(std::string_view text) {
  if (is_plain_address(text)) {
    return std::string(thunder_prefix) +
           crypto::base64_encode(std::string(thunder_head) + std::string(text) + std::string(thunder_foot));
  }
  if (starts_with_ignoring_case(text, thunder_prefix)) {
    return between(text.substr(thunder_prefix.size()), thunder_head.size(), thunder_foot.size());
  }
  return std::string(waiting_text);
}

std::string flashget_convert(std::string_view text) {
  if (is_plain_address(text)) {
    return std::string(flashget_prefix) +
           crypto::base64_encode(std::string(flashget_mark) + std::string(text) + std::string(flashget_mark));
  }
  if (starts_with_ignoring_case(text, flashget_prefix)) {
    // A link may carry "&" and more after its Base64 part.
    std::string_view encoded = text.substr(flashget_prefix.size());
    // Without "&", find gives npos and substr keeps the whole rest.
    encoded = encoded.substr(0, text::find(encoded, "&"));
    return between(encoded, flashget_mark.size(), flashget_mark.size());
  }
  return std::string(waiting_text);
}

std::string qq_convert(std::string_view text) {
  if (is_plain_address(text)) return std::string(qq_prefix) + crypto::base64_encode(text);
  if (starts_with_ignoring_case(text, qq_prefix)) {
    return std::string(crypto::text_of(link_base64_decode(text.substr(qq_prefix.size()))));
  }
  return std::string(waiting_text);
}

std::array<std::string, 4> convert_from(LinkForm form, std::string_view text) {
  std::array<std::string, 4> forms;
  // Slots are indexed by the enum's value, so the four LinkForm values must be 0 to 3.
  const auto at = [&](LinkForm f) -> std::string& { return forms[static_cast<std::size_t>(f)]; };
  switch (form) {
    case LinkForm::plain: at(LinkForm::plain) = std::string(text); break;
    case LinkForm::thunder: at(LinkForm::plain) = thunder_convert(text); break;
    case LinkForm::flashget: at(LinkForm::plain) = flashget_convert(text); break;
    case LinkForm::qq: at(LinkForm::plain) = qq_convert(text); break;
  }
  const std::string& plain = at(LinkForm::plain);
  at(LinkForm::thunder) = thunder_convert(plain);
  at(LinkForm::flashget) = flashget_convert(plain);
  at(LinkForm::qq) = qq_convert(plain);
  // The given form's slot gets the input back as typed instead of a re-encoding of the plain form.
  at(form) = std::string(text);
  return forms;
}

std::optional<LinkForm> detect_form(std::string_view text) {
  // A plain address is checked first, so an http, ftp or ed2k text is never taken as a wrapped
  // form.
  if (is_plain_address(text)) return LinkForm::plain;
  if (starts_with_ignoring_case(text, thunder_prefix)) return LinkForm::thunder;
  if (starts_with_ignoring_case(text, flashget_prefix)) return LinkForm::flashget;
  if (starts_with_ignoring_case(text, qq_prefix)) return LinkForm::qq;
  return std::nullopt;
}

std::string link_base64_decode(std::string_view text) {
  const std::string kept = without_breaks(text);
  std::string bytes;
  // Each group of four characters gives at most three bytes; the extra 3 covers a final partial
  // group.
  bytes.reserve(kept.size() / 4 * 3 + 3);
  for (std::size_t group = 0; group < kept.size(); group += 4) {
    std::uint32_t bits = 0;
    int read = 0;
    for (std::size_t i = group; i < kept.size() && i < group + 4; ++i) {
      const int value = alphabet_value(kept[i]);
      if (value < 0) break;
      // Each valid character adds six bits, placed from bit 18 down, so four characters fill bits
      // 0 to 23.
      bits |= static_cast<std::uint32_t>(value) << (18 - 6 * read);
      ++read;
    }
    // read characters give read - 1 bytes: "QQ==" reads two, the bits shifted down by 16 give 65,
    // one byte "A"; a group with one valid character gives no byte.
    for (int b = 0; b + 1 < read; ++b) bytes += static_cast<char>((bits >> (16 - 8 * b)) & 0xFF);
  }
  return bytes;
}

}  // namespace quillet::tools
