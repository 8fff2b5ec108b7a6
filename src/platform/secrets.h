// Protection of small secrets (the remembered password) for the current user of this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::platform {

class Secrets {
public:
  virtual ~Secrets() = default;
  // The sealed bytes of plain, readable only by the current user; nullopt when the system refuses.
  [[nodiscard]] virtual std::optional<std::string> protect(std::string_view plain) = 0;
  // The plain bytes of what protect() sealed; nullopt for anything else (damaged, another user's).
  [[nodiscard]] virtual std::optional<std::string> unprotect(std::string_view sealed) = 0;
};

}  // namespace quillet::platform
