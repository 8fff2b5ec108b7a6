/*
 * Lowers the soft file-size limit of this process while the object lives. The constructor first
 * sets SIGXFSZ to ignored, keeping the old action, then reads and lowers RLIMIT_FSIZE, keeping the
 * old limit. If any step fails, it puts the signal back. The destructor restores both only when
 * ok_ is set.
 */
#include "file_size_limit.h"

namespace e2e {
namespace {

// Linux x86-64 system call numbers and values.
constexpr std::int64_t sys_rt_sigaction = 13;
constexpr std::int64_t sys_prlimit64 = 302;
constexpr std::int64_t rlimit_fsize = 1;
constexpr std::int64_t sigxfsz = 25;
constexpr std::uint64_t sig_ign = 1;
constexpr std::int64_t sigset_size = 8;

// The kernel takes the fourth argument in r10 and overwrites rcx and r11; the result is zero or a
// negative error number.
std::int64_t linux_call(std::int64_t number, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  std::int64_t result;
  register std::int64_t r10 asm("r10") = d;
  asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10) : "rcx", "r11", "memory");
  return result;
}

std::int64_t address(const void* p) { return reinterpret_cast<std::int64_t>(p); }

}  // namespace

FileSizeLimit::FileSizeLimit(std::uint64_t max_bytes) {
  const SignalAction ignore{sig_ign, 0, 0, 0};
  if (linux_call(sys_rt_sigaction, sigxfsz, address(&ignore), address(&old_action_), sigset_size) != 0) return;
  // Only the soft limit: it can be raised again without privileges.
  if (linux_call(sys_prlimit64, 0, rlimit_fsize, 0, address(&old_limit_)) == 0) {
    // Clamped to the hard limit, which an unprivileged process cannot raise.
    const Limit limit{max_bytes < old_limit_.maximum ? max_bytes : old_limit_.maximum, old_limit_.maximum};
    ok_ = linux_call(sys_prlimit64, 0, rlimit_fsize, address(&limit), 0) == 0;
  }
  if (!ok_) (void)linux_call(sys_rt_sigaction, sigxfsz, address(&old_action_), 0, sigset_size);
}

FileSizeLimit::~FileSizeLimit() {
  if (!ok_) return;
  (void)linux_call(sys_prlimit64, 0, rlimit_fsize, address(&old_limit_), 0);
  (void)linux_call(sys_rt_sigaction, sigxfsz, address(&old_action_), 0, sigset_size);
}

}  // namespace e2e
