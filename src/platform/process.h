// The id of this process, and whether a process of a given id is still running on this machine.
#pragma once

#include <cstdint>

namespace quillet::platform {

[[nodiscard]] std::uint32_t current_process_id();
// False only when no process of that id runs (one the process may not look at still counts).
[[nodiscard]] bool process_running(std::uint32_t id);

}  // namespace quillet::platform
