// quillet's words for how a file or text action went.
#pragma once

#include "format/file_actions.h"
#include "format/text_actions.h"
#include "tools/file_md5.h"
#include "tools/file_split.h"

#include <string_view>

namespace quillet::cli {

// The result of a file action: encrypted, decrypted, or which step failed.
[[nodiscard]] std::string_view result_words(const format::FileActionOutcome& outcome);

// Why a file action failed; empty when the result says it all.
[[nodiscard]] std::string_view failure_words(const format::FileActionFailure& failure);

// Why a text was not encrypted (or else decrypted).
[[nodiscard]] std::string_view text_failure_words(format::TextFailure failure, bool encrypting);

// Why a digest or a split failed.
[[nodiscard]] std::string_view md5_failure_words(tools::Md5Failure failure);
[[nodiscard]] std::string_view split_refusal_words(tools::SplitRefusal refusal);
[[nodiscard]] std::string_view split_failure_words(tools::SplitFailure failure);

}  // namespace quillet::cli
