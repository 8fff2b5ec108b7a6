// Where the maker is reached through the shell.
#pragma once

#include <string_view>

namespace quillet::help {

// The maker's web page, without a trailing slash.
inline constexpr std::string_view maker_web_page = "https://quillet.example.org";

}  // namespace quillet::help
