/*
 * Implements the encoding conversions with iconv. The three public conversions all pass through
 * convert_encoding, which opens a converter for each call, converts into a growing string and
 * closes the converter. Any input that iconv cannot map exactly gives nullopt instead of a lossy
 * string.
 */
#include "platform/encoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace quillet::platform {

std::optional<std::string> convert_encoding(const std::string& to, const std::string& from, std::string_view text) {
  // Returns before any converter is opened, so an unknown encoding name goes unnoticed for empty
  // text.
  if (text.empty()) return std::string();
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Starts at twice the input plus slack: 10 input bytes give 36 output bytes. E2BIG doubles the
  // size.
  std::string out(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  std::size_t done = 0;
  bool ok = true;
  while (in_left > 0) {
    char* out_ptr = out.data() + done;
    std::size_t out_left = out.size() - done;
    const std::size_t rc = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    // done is recomputed from out_left after every call, so it stays correct across the resize.
    done = out.size() - out_left;
    if (rc == static_cast<std::size_t>(-1) && errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (rc == static_cast<std::size_t>(-1) || rc > 0) {
      ok = false;  // invalid input, or characters iconv would have replaced
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(done);
  return out;
}

std::optional<std::string> gbk_to_utf8(std::string_view gbk) { return convert_encoding("UTF-8", "GBK", gbk); }
std::optional<std::string> utf8_to_gbk(std::string_view utf8) { return convert_encoding("GBK", "UTF-8", utf8); }

std::optional<std::string> utf16_to_utf8(std::u16string_view utf16) {
  // Names the byte order in which iconv should read the native code units.
  const std::string from = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
  return convert_encoding("UTF-8", from,
                          std::string_view(reinterpret_cast<const char*>(utf16.data()), utf16.size() * sizeof(char16_t)));
}

}  // namespace quillet::platform
