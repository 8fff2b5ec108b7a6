// Names that GBK cannot hold. Every path the program takes from the user (dropped, picked in a
// file dialog, typed into a box, named on the command line) arrives as GBK. Where a name holds a
// character that GBK has no code for, the Windows layer puts "?" in its place, never a look-alike
// (a look-alike such as "￥" for "¥" would be another file's name). No Windows file name holds
// "?", so such a text is only a picture of the name: it is shown, and never used as a path. (A
// path typed with the "\\?\" prefix is refused the same way.)
#pragma once

#include <string_view>

namespace quillet::platform {

inline constexpr std::string_view unsupported_name_message =
    "文件名中含有本程序不支持的字符（GBK编码以外的字符），请给文件改名后再试！";

// Whether path stands for a name that GBK cannot hold. ("?" is never the second byte of a
// double-byte character.)
[[nodiscard]] inline bool holds_unsupported_character(std::string_view path) {
  return path.find('?') != std::string_view::npos;
}

}  // namespace quillet::platform
