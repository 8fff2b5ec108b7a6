// The lines quillet writes on standard error.
#pragma once

#include <ostream>
#include <string_view>

namespace quillet::cli {

// Writes one GBK line to out in the terminal's encoding, prefixed "quillet: ".
void print_line(std::ostream& out, std::string_view gbk_line);

}  // namespace quillet::cli
