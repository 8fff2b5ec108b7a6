// The time since an object was made, for --verbose and the progress line.
#pragma once

#include <ctime>
#include <string>

namespace quillet::cli {

class ElapsedTime {
public:
  ElapsedTime() { std::timespec_get(&start_, TIME_UTC); }
  [[nodiscard]] double seconds() const {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<double>(now.tv_sec - start_.tv_sec) + static_cast<double>(now.tv_nsec - start_.tv_nsec) / 1e9;
  }
  // "1.23 s"
  [[nodiscard]] std::string seconds_text() const;

private:
  std::timespec start_{};
};

}  // namespace quillet::cli
