// The clipboard's CF_UNICODETEXT, converted to and from GBK through code page 936.
#pragma once

#include "platform/clipboard.h"

namespace quillet::platform::win32 {

class Win32Clipboard final : public Clipboard {
public:
  bool set_text(std::string_view text) override;
  std::optional<std::string> text() override;
};

}  // namespace quillet::platform::win32
