// The entries of the record of a process's own files, shared by both systems' backends: each name
// ended by a zero byte, which no name holds.
#pragma once

#include <string>
#include <string_view>

namespace quillet::platform {

// Whether the record's bytes hold the name as one of its entries.
[[nodiscard]] bool record_lists(std::string_view record, std::string_view name);
// The entry that records the name.
[[nodiscard]] std::string record_entry(std::string_view name);

}  // namespace quillet::platform
