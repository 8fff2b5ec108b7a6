/*
 * Checks and prepares the process's standard streams, with the POSIX or Windows form chosen at
 * compile time.
 */
#include "cli/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillet::cli {

void hold_closed_standard_streams() {
#ifndef _WIN32
  // Opened in the direction the stream is not used in, so that using it fails.
  for (const int fd : {0, 1, 2}) {
    // Only a descriptor that fcntl reports as EBADF is refilled. open returns the lowest free
    // number, so it lands on the closed one; if it lands elsewhere, that descriptor is closed
    // again.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held != fd && held >= 0) ::close(held);
  }
#endif
}

bool standard_error_is_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

bool standard_output_is_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return ::isatty(STDOUT_FILENO) != 0;
#endif
}

bool close_standard_output() {
  const bool failed_before = std::ferror(stdout) != 0;
  const bool pending = std::fflush(stdout) != 0;
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  // An EBADF from fclose counts as success, since a stream the process started without cannot be
  // closed.
  return !failed_before && !pending && (closed || errno == EBADF);
}

}  // namespace quillet::cli
