// A clipboard in memory, for tests.
#pragma once

#include "platform/clipboard.h"

namespace quillet::platform {

class FakeClipboard final : public Clipboard {
public:
  bool set_text(std::string_view text) override {
    content = std::string(text);
    return true;
  }
  std::optional<std::string> text() override { return content; }
  std::optional<std::string> content;
};

}  // namespace quillet::platform
