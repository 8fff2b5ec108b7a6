#include "cli/password_file.h"

#include "platform/encoding.h"

#include <optional>
#include <utility>

namespace quillet::cli {
namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16_le_mark = "\xFF\xFE";
constexpr std::string_view utf16_be_mark = "\xFE\xFF";

// Whether text is well-formed UTF-8: no stray continuation byte, no cut sequence, no overlong
// form, no surrogate, nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;   // the range of the byte after the lead
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

// The first line of text in a single-byte-based encoding (UTF-8, GBK), without its line break:
// neither holds a byte 0x0A or 0x0D inside a character.
std::string_view first_line(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

// The first line of UTF-16 bytes, without its line break, as code units; nullopt when the bytes
// do not pair up.
std::optional<std::u16string> first_utf16_line(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string line;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    const auto unit = static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
    if (unit == u'\n') break;
    line += unit;
  }
  if (line.ends_with(u'\r')) line.pop_back();
  return line;
}

std::variant<std::string, PasswordFileFailure> gbk_from_utf8(std::string_view utf8) {
  if (!is_utf8(utf8)) return PasswordFileFailure::not_text;
  auto gbk = platform::utf8_to_gbk(utf8);
  if (!gbk) return PasswordFileFailure::not_gbk;
  return std::move(*gbk);
}

}  // namespace

std::variant<std::string, PasswordFileFailure> password_from_file(std::string_view content) {
  if (content.starts_with(utf8_mark)) return gbk_from_utf8(first_line(content.substr(utf8_mark.size())));
  if (content.starts_with(utf16_le_mark) || content.starts_with(utf16_be_mark)) {
    const auto line = first_utf16_line(content.substr(2), content.starts_with(utf16_be_mark));
    const auto utf8 = line ? platform::utf16_to_utf8(*line) : std::nullopt;
    if (!utf8) return PasswordFileFailure::not_text;
    return gbk_from_utf8(*utf8);
  }
  // Plain ASCII reads the same either way. GBK text is seldom valid UTF-8 beyond a character or
  // two, so the whole file decides, not the first line alone.
  if (is_utf8(content)) return gbk_from_utf8(first_line(content));
  const std::string_view line = first_line(content);
  if (!platform::gbk_to_utf8(line)) return PasswordFileFailure::not_text;
  return std::string(line);
}

}  // namespace quillet::cli
