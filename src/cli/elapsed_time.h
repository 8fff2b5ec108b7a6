// The time since an object was made, for --verbose and the progress line.
#pragma once

#include <string>

namespace quillet::cli {

class ElapsedTime {
public:
  ElapsedTime() : start_(now()) {}
  [[nodiscard]] double seconds() const { return now() - start_; }
  // "1.23 s"
  [[nodiscard]] std::string seconds_text() const;

private:
  // Seconds on a clock that only goes forward.
  [[nodiscard]] static double now();
  double start_;
};

}  // namespace quillet::cli
