/*
 * Saves, clears and checks the entry password by comparing locker values, each computed from the
 * typed text under the locker key the settings give at that moment, with the value stored under
 * the locker setting.
 */
#include "settings/entry_password.h"

#include "format/passwords.h"
#include "settings/identification.h"
#include "settings/key_settings.h"
#include "settings/setting_names.h"

namespace quillet::settings {

std::string current_locker_key(platform::SettingsStore& settings) { return key_texts_from(settings).locker_key; }

SaveEntryOutcome save_entry_password(platform::SettingsStore& settings, std::string_view password,
                                     std::string_view repeat) {
  if (!format::passwords_agree(password, repeat)) return SaveEntryOutcome::incomplete;
  const std::string value = locker_value(password, current_locker_key(settings));
  return settings.write_setting(names::locker, value) ? SaveEntryOutcome::saved : SaveEntryOutcome::write_failed;
}

ClearEntryOutcome clear_entry_password(platform::SettingsStore& settings, std::string_view no_password_locker,
                                       std::string_view password) {
  const std::string stored = settings.read_setting_text(names::locker);
  // Checked before the typed password, so clearing when no password is set reports that even when
  // the box is empty.
  if (stored == no_password_locker) return ClearEntryOutcome::nothing_set;
  if (password.empty()) return ClearEntryOutcome::password_missing;
  if (locker_value(password, current_locker_key(settings)) != stored) return ClearEntryOutcome::password_wrong;
  return settings.write_setting(names::locker, no_password_locker) ? ClearEntryOutcome::cleared
                                                                   : ClearEntryOutcome::write_failed;
}

LockAttempts::Verdict LockAttempts::verify(platform::SettingsStore& settings, std::string_view typed) {
  // count_ starts at 1 and only wrong answers raise it: three wrong presses take it to 4, so the
  // fourth press is refused without checking; a right answer does not reset it.
  if (count_ >= 4) return Verdict::used_up;
  if (locker_value(typed, current_locker_key(settings)) != settings.read_setting_text(names::locker)) {
    ++count_;
    return Verdict::wrong;
  }
  return Verdict::right;
}

}  // namespace quillet::settings
