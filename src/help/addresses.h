// The maker's addresses, defined once: the web page (opened by "联系作者" and the feedback button,
// named in the cat message and the user guide) and the mail box that feedback goes to.
#pragma once

#include <string_view>

namespace quillet::help {

// Without a trailing slash.
inline constexpr std::string_view maker_web_page = "https://quillet.example.org";
inline constexpr std::string_view feedback_mail_address = "feedback@quillet.example.org";

}  // namespace quillet::help
