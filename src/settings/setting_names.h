// Every value name under the settings root, spelled once. Code reads and writes settings only
// through these names.
#pragma once

#include "crypto/key_texts.h"

#include <string_view>

namespace quillet::settings::names {

// General settings.
inline constexpr std::string_view update_check = "setini";           // text "1" / "0"
inline constexpr std::string_view save_window = "exitsavewindow";    // text "1" / ""
inline constexpr std::string_view window_left = "exitleft";          // number
inline constexpr std::string_view window_top = "exittop";            // number
inline constexpr std::string_view save_page = "exitsavepage";        // text: page index / ""
inline constexpr std::string_view log_limit = "logmax";              // number
inline constexpr std::string_view strong_format = "strongformat";    // text "1": strong; else compatible

// Password recovery.
inline constexpr std::string_view recovery_question = "mbq";         // text
inline constexpr std::string_view recovery_answer = "mba";           // text: md5 hex of the answer

// Entry password and first start.
inline constexpr std::string_view locker = "locker";                 // text
inline constexpr std::string_view first_run = "firstrun";            // text "0" once done

// The remembered password of the last successful encryption.
inline constexpr std::string_view last_type = "lasttype";            // number: 1 text, 2 file
inline constexpr std::string_view last_password = "lastpassword";    // text, stored encrypted

// Key texts of the encryption core; each replaces its built-in default when well-formed.
inline constexpr std::string_view key_seed = crypto::key_seed_name;
inline constexpr std::string_view recovery_key = crypto::recovery_key_name;
inline constexpr std::string_view locker_key = crypto::locker_key_name;

}  // namespace quillet::settings::names
