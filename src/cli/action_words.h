// quillet's words for how a file or text action went.
#pragma once

#include "format/file_actions.h"
#include "format/text_actions.h"

#include <string_view>

namespace quillet::cli {

// The result of a file action: encrypted, decrypted, or which step failed.
[[nodiscard]] std::string_view result_words(const format::FileActionOutcome& outcome);

// Why a file action failed; empty when the result says it all.
[[nodiscard]] std::string_view failure_words(const format::FileActionFailure& failure);

// Why a text was not encrypted (or else decrypted).
[[nodiscard]] std::string_view text_failure_words(format::TextFailure failure, bool encrypting);

}  // namespace quillet::cli
