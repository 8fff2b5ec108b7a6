// Secrets sealed with the data protection API (CryptProtectData) for the current user.
#pragma once

#include "platform/secrets.h"

namespace quillet::platform::win32 {

class DpapiSecrets final : public Secrets {
public:
  std::optional<std::string> protect(std::string_view plain) override;
  std::optional<std::string> unprotect(std::string_view sealed) override;
};

}  // namespace quillet::platform::win32
