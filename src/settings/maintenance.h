// The maintenance actions: the two resets, the clean script that empties the program folder, and
// the desktop shortcut.
#pragma once

#include "platform/files.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "settings/setting_names.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::settings {

// The values both resets delete, in this order. The entry password (`locker`, `firstrun`), the
// remembered password and the window position stay.
inline constexpr std::array<std::string_view, 6> reset_setting_names{
    names::update_check, names::save_window, names::save_page,
    names::log_limit,    names::recovery_question, names::recovery_answer};

void delete_reset_settings(platform::SettingsStore& settings);

// The program the desktop shortcut starts.
inline constexpr std::string_view shortcut_program_name = "ravel.exe";
inline constexpr std::string_view clean_script_name = "clean.bat";
// Held by the program until it ends; the clean script waits until it can delete it.
inline constexpr std::string_view clean_lock_name = "clean.lock";

// The clean script for the program file of that name (its real name, whatever it is). Run in the
// program folder, it waits until the program has ended, then deletes every file of the folder
// except the program, itself last, without asking; it touches no subfolder and nothing outside.
// It names no file or folder but its own, the lock and the program, the last in quotes, so no
// character of the folder's name can change what it runs. Nullopt for a name that quotes cannot
// hold (text::batch_quotable).
[[nodiscard]] std::optional<std::string> clean_script(std::string_view program_name);

// Writes the clean script for the running program's file and the lock into the program folder
// and starts the script, which waits for the returned lock to be released: keep it until the
// process ends. Failures are silent: the script is started only when the lock is held and the
// script was written completely, and a lock that no script will remove is removed again (nullptr
// then).
[[nodiscard]] std::unique_ptr<platform::File> start_clean_script(platform::FileSystem& files, platform::Folders& folders,
                                                                platform::Shell& shell);

inline constexpr std::string_view shortcut_name = "Quillet工具箱.lnk";

// The link on the desktop to the program folder's ravel.exe (this name, whatever the running
// program is called), started in the program folder; nullopt when the user has no desktop folder.
[[nodiscard]] std::optional<platform::Shortcut> desktop_shortcut(platform::FileSystem& files,
                                                                platform::Folders& folders);

}  // namespace quillet::settings
