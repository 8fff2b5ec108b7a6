// The system clipboard's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::platform {

class Clipboard {
public:
  virtual ~Clipboard() = default;
  // Replaces the clipboard's contents with the GBK text; false when the clipboard could not be had.
  virtual bool set_text(std::string_view text) = 0;
  // The clipboard's text in GBK; nullopt when it holds no text or could not be had.
  [[nodiscard]] virtual std::optional<std::string> text() = 0;
};

}  // namespace quillet::platform
