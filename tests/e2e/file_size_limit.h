// A limit on the size of every file this process writes, for a full disk under Wine: while a
// FileSizeLimit lives, a write that would take a file past the limit stores what fits and then
// fails (EFBIG, which Wine reports as a failed write), as on a full disk. A process started
// meanwhile keeps the limit for its whole life. Works only under Wine on x86-64 Linux, through
// the Linux system calls prlimit64 and rt_sigaction (the signal SIGXFSZ is ignored, so that the
// write fails instead of ending the process).
#pragma once

#include <cstdint>

namespace e2e {

class FileSizeLimit {
public:
  explicit FileSizeLimit(std::uint64_t max_bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // Whether the limit is in force.
  [[nodiscard]] bool ok() const { return ok_; }

private:
  struct Limit {
    std::uint64_t current;
    std::uint64_t maximum;
  };
  struct SignalAction {
    std::uint64_t handler;
    std::uint64_t flags;
    std::uint64_t restorer;
    std::uint64_t mask;
  };
  Limit old_limit_{};
  SignalAction old_action_{};
  bool ok_ = false;
};

}  // namespace e2e
