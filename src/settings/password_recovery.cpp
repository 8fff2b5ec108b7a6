/*
 * Keeps the recovery question as plain text and only the MD5 hex digest of the answer in the
 * settings store. A non-empty stored question is what each function takes as "recovery is set".
 * Each function returns an enum outcome and leaves the wording to the caller.
 */
#include "settings/password_recovery.h"

#include "crypto/digest.h"
#include "format/passwords.h"
#include "settings/setting_names.h"

namespace quillet::settings {
namespace {

bool answer_matches(platform::SettingsStore& settings, std::string_view answer) {
  // An empty answer is refused before hashing. Otherwise the digest of the typed bytes is compared
  // as text with the stored digest.
  return !answer.empty() && crypto::md5_hex(answer) == settings.read_setting_text(names::recovery_answer);
}

}  // namespace

SaveRecoveryOutcome save_recovery(platform::SettingsStore& settings, std::string_view question,
                                  std::string_view answer, std::string_view repeat) {
  // Saving never overwrites a set question; clear_recovery has to empty it first.
  if (!settings.read_setting_text(names::recovery_question).empty()) return SaveRecoveryOutcome::already_set;
  if (question.empty() || !format::passwords_agree(answer, repeat)) return SaveRecoveryOutcome::incomplete;
  // The question is written before the answer. If the answer write then fails, the question stays,
  // and later saves report already_set.
  if (!settings.write_setting(names::recovery_question, question)) return SaveRecoveryOutcome::question_not_written;
  if (!settings.write_setting(names::recovery_answer, crypto::md5_hex(answer))) {
    return SaveRecoveryOutcome::answer_not_written;
  }
  return SaveRecoveryOutcome::saved;
}

ClearRecoveryOutcome clear_recovery(platform::SettingsStore& settings, std::string_view answer) {
  if (settings.read_setting_text(names::recovery_question).empty()) return ClearRecoveryOutcome::not_set;
  if (!answer_matches(settings, answer)) return ClearRecoveryOutcome::answer_wrong;
  // The answer goes first; the question is emptied only once the answer is gone.
  if (!settings.write_setting(names::recovery_answer, "") || !settings.write_setting(names::recovery_question, "")) {
    return ClearRecoveryOutcome::write_failed;
  }
  return ClearRecoveryOutcome::cleared;
}

AnswerCheck check_recovery_answer(platform::SettingsStore& settings, std::string_view answer) {
  if (settings.read_setting_text(names::recovery_question).empty()) return AnswerCheck::not_set;
  if (answer.empty()) return AnswerCheck::answer_missing;
  return answer_matches(settings, answer) ? AnswerCheck::right : AnswerCheck::answer_wrong;
}

void put_recovered_password(ui::Control& password_box, ui::Control& repeat_box, std::string_view password) {
  password_box.set_text(password);
  // Copies the box's own text back rather than the argument, so both boxes hold exactly what the
  // first one kept.
  repeat_box.set_text(password_box.text());
}

}  // namespace quillet::settings
