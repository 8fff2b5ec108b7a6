// The time since an object was made, for --verbose and the progress line.
#pragma once

#include "platform/clock.h"

#include <string>

namespace quillet::cli {

class ElapsedTime {
public:
  ElapsedTime() : start_(platform::steady_milliseconds()) {}
  [[nodiscard]] double seconds() const {
    return static_cast<double>(platform::steady_milliseconds() - start_) / 1000.0;
  }
  // "1.23 s"
  [[nodiscard]] std::string seconds_text() const;

private:
  long long start_;
};

}  // namespace quillet::cli
