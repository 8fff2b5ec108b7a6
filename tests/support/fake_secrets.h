// Secret protection for tests: reversible, and visibly not the plain bytes.
#pragma once

#include "platform/secrets.h"

namespace quillet::platform {

class FakeSecrets final : public Secrets {
public:
  static constexpr std::string_view mark = "sealed:";

  std::optional<std::string> protect(std::string_view plain) override { return std::string(mark) + flipped(plain); }
  std::optional<std::string> unprotect(std::string_view sealed) override {
    if (!sealed.starts_with(mark)) return std::nullopt;
    return flipped(sealed.substr(mark.size()));
  }

private:
  // Every byte inverted, so a sealed text does not read as its plain text.
  static std::string flipped(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) c = static_cast<char>(~c);
    return out;
  }
};

}  // namespace quillet::platform
