// The password a password file (--pass file:PATH) holds: its first line, as GBK. The file's
// encoding is told from its content, never from the terminal's, so that one file gives one
// password on every system and in every locale.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace quillet::cli {

enum class PasswordFileFailure {
  not_text,  // a byte-order mark the rest does not follow, or bytes that are no GBK text
  not_gbk,   // a character GBK cannot hold
};

// content is the whole file. A UTF-8 byte-order mark means UTF-8; a UTF-16 one (either byte
// order) UTF-16; without one, content that is valid UTF-8 is UTF-8, and anything else GBK. The
// password is the first line, without its line break (LF or CR LF).
[[nodiscard]] std::variant<std::string, PasswordFileFailure> password_from_file(std::string_view content);

}  // namespace quillet::cli
