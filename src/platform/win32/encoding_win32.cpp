/*
 * Converts between GBK, UTF-8 and UTF-16 through the Windows code page functions, always by way of
 * UTF-16. The strict pair to_utf16/from_utf16 returns nullopt when a text cannot be expressed, and
 * backs gbk_to_utf8, utf8_to_gbk and utf16_to_utf8. The lenient pair to_wide/from_wide never fails
 * and puts "?" where GBK has no code.
 */
#include "platform/encoding.h"
#include "platform/win32/wide.h"

#include <windows.h>

namespace quillet::platform {
namespace win32 {

std::optional<std::wstring> to_utf16(unsigned code_page, std::string_view text) {
  // An empty input returns an empty result here, because a zero length would make the conversion
  // call fail and read as an invalid text.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  // This first call passes no buffer, so it returns only the needed length; MB_ERR_INVALID_CHARS
  // makes a byte sequence that is invalid in the code page fail with n of 0.
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n);
  return wide;
}

std::optional<std::string> from_utf16(unsigned code_page, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  // UTF-8 and UTF-7 take no default character; every other code page reports a lossy conversion.
  const bool unicode = code_page == CP_UTF8 || code_page == CP_UTF7;
  const DWORD flags = unicode ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  // The used-default flag must be null for UTF-8 and UTF-7, so lossy stays FALSE for them and only
  // WC_ERR_INVALID_CHARS, on an unpaired surrogate for example, can fail them.
  BOOL* lossy_flag = unicode ? nullptr : &lossy;
  const int n = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, lossy_flag);
  // A conversion that had to use the default character, such as for a character GBK lacks, counts
  // as failure.
  if (n <= 0 || lossy) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), n, nullptr, lossy_flag);
  return out;
}

std::wstring to_wide(std::string_view gbk) {
  if (gbk.empty()) return {};
  // No flags, so invalid GBK bytes are replaced rather than failing the call; if the call does
  // fail, n is 0 and the result is empty.
  const int n = MultiByteToWideChar(gbk_code_page, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(gbk_code_page, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), n);
  return out;
}

std::string from_wide(std::wstring_view wide) {
  if (wide.empty()) return {};
  // Without WC_NO_BEST_FIT_CHARS, "¥" would become its look-alike "￥": another file's name.
  constexpr DWORD flags = WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(wide.size());
  // The "?" default is what holds_unsupported_character looks for; the sizing call and the filling
  // call pass the same flags and default, so n fits.
  const int n = WideCharToMultiByte(gbk_code_page, flags, wide.data(), size, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(gbk_code_page, flags, wide.data(), size, out.data(), n, "?", nullptr);
  return out;
}

}  // namespace win32

std::optional<std::string> gbk_to_utf8(std::string_view gbk) {
  const auto wide = win32::to_utf16(win32::gbk_code_page, gbk);
  if (!wide) return std::nullopt;
  return win32::from_utf16(CP_UTF8, *wide);
}

std::optional<std::string> utf8_to_gbk(std::string_view utf8) {
  const auto wide = win32::to_utf16(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  return win32::from_utf16(win32::gbk_code_page, *wide);
}

std::optional<std::string> utf16_to_utf8(std::u16string_view utf16) {
  // wchar_t is 16 bits on Windows, so each char16_t unit copies to one wchar_t.
  return win32::from_utf16(CP_UTF8, std::wstring(utf16.begin(), utf16.end()));
}

}  // namespace quillet::platform
