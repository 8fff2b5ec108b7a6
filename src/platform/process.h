// The id of this process, whether a process of a given id is still running on this machine, and
// the record each process keeps of the names of the files it makes for itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::platform {

[[nodiscard]] std::uint32_t current_process_id();
// False only when no process of that id runs (one the process may not look at still counts).
[[nodiscard]] bool process_running(std::uint32_t id);

// Adds the name (GBK, without its folder) of a file or folder this process made for itself to the
// record of its own files, which a later process reads to tell such a file from a user's file of
// the same name. The record is in a folder of the program's own in the user's profile
// ($XDG_STATE_HOME or ~/.local/state on Linux, %LOCALAPPDATA% on Windows), and goes when the
// process ends normally, when nothing of its own is left. False when it could not be written.
bool record_own_file(std::string_view name);
// Whether the record of the process of that id (which has ended) holds the name.
[[nodiscard]] bool recorded_own_file(std::uint32_t process_id, std::string_view name);
// The path (GBK) of the record of the process of that id; "" when the profile has no place for it.
[[nodiscard]] std::string own_files_record(std::uint32_t process_id);

}  // namespace quillet::platform
