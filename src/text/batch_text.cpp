#include "text/batch_text.h"

#include "text/gbk.h"

#include <algorithm>

namespace quillet::text {

std::string batch_quoted(std::string_view name) {
  std::string quoted(1, '"');
  quoted.append(replace_all(name, "%", "%%")).push_back('"');
  return quoted;
}

// '"' and the control characters are ASCII and never the second byte of a GBK character, so
// a byte-wise look finds exactly them.
bool batch_quotable(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    return c == '"' || static_cast<unsigned char>(c) < 0x20;
  });
}

}  // namespace quillet::text
