// The entry password: `locker` holds the locker value of the password, or the no-password
// locker value when none is set. Nothing of the password itself is stored.
#pragma once

#include "platform/settings_store.h"

#include <string>
#include <string_view>

namespace quillet::settings {

// The locker key text in force (the built-in one unless the settings name another).
[[nodiscard]] std::string current_locker_key(platform::SettingsStore& settings);

enum class SaveEntryOutcome { incomplete, saved, write_failed };

// Stores the locker value of password when both boxes hold the same, non-empty text. No current
// password is asked for: saving replaces any password that was set.
[[nodiscard]] SaveEntryOutcome save_entry_password(platform::SettingsStore& settings, std::string_view password,
                                                   std::string_view repeat);

enum class ClearEntryOutcome { nothing_set, password_missing, password_wrong, cleared, write_failed };

// Stores the no-password locker value when password is the one set.
[[nodiscard]] ClearEntryOutcome clear_entry_password(platform::SettingsStore& settings,
                                                     std::string_view no_password_locker, std::string_view password);

// The tries of the lock window: three, counted from the window's opening. Nothing else (a change
// of the window's size, minimising it) gives fresh tries.
class LockAttempts {
public:
  enum class Verdict { right, wrong, used_up };
  // The fourth press is refused whatever was typed.
  [[nodiscard]] Verdict verify(platform::SettingsStore& settings, std::string_view typed);

private:
  int count_ = 1;
};

}  // namespace quillet::settings
