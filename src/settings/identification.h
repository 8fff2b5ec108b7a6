// The machine's identification code and the locker values of the entry password.
#pragma once

#include <string>
#include <string_view>

namespace quillet::settings {

// 32 uppercase hexadecimal digits, the same on every start on the same machine and user rights.
[[nodiscard]] std::string identification_code(std::string_view disk_serial, std::string_view processor_id);

// 32 lowercase hexadecimal digits standing for text under the locker key text.
[[nodiscard]] std::string locker_value(std::string_view text, std::string_view locker_key);

}  // namespace quillet::settings
