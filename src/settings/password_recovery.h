// The recovery question: `mbq` holds the question as typed, `mba` the MD5 digest of the answer.
// A set question cannot be changed directly: it must be cleared first, with the answer.
#pragma once

#include "platform/settings_store.h"
#include "ui/widgets.h"

#include <string>
#include <string_view>

namespace quillet::settings {

enum class SaveRecoveryOutcome { already_set, incomplete, question_not_written, answer_not_written, saved };

// The question must not be empty and the answer must be typed twice alike.
[[nodiscard]] SaveRecoveryOutcome save_recovery(platform::SettingsStore& settings, std::string_view question,
                                                std::string_view answer, std::string_view repeat);

enum class ClearRecoveryOutcome { not_set, answer_wrong, write_failed, cleared };

[[nodiscard]] ClearRecoveryOutcome clear_recovery(platform::SettingsStore& settings, std::string_view answer);

enum class AnswerCheck { not_set, answer_missing, answer_wrong, right };

// Only the answer counts, compared byte for byte; the question is not looked at.
[[nodiscard]] AnswerCheck check_recovery_answer(platform::SettingsStore& settings, std::string_view answer);

// Puts a recovered password into a page's password box and copies that box into its repeat box.
void put_recovered_password(ui::Control& password_box, ui::Control& repeat_box, std::string_view password);

}  // namespace quillet::settings
