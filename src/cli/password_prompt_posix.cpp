/*
 * Asks for a password on the controlling terminal, not on standard input. The terminal is opened
 * by its device name and the prompt is written there in the terminal's encoding. Echo is then
 * switched off while one line is read a byte at a time, and the line is turned back into GBK.
 * Terminal closes the descriptor and NoEcho puts the saved attributes back when they leave scope,
 * so every return restores the terminal. NoEcho is declared after Terminal, so it is destroyed
 * first, while the descriptor is still open.
 */
#include "cli/password_prompt.h"

#include "cli/interruption.h"
#include "cli/terminal_text.h"

#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace quillet::cli {
namespace {

class Terminal {
public:
  Terminal() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {}
  ~Terminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  [[nodiscard]] int fd() const { return fd_; }

private:
  int fd_;
};

// Turns echo off for its lifetime, an interruption included.
class NoEcho {
public:
  explicit NoEcho(int fd) : fd_(fd), saved_ok_(::tcgetattr(fd, &saved_) == 0) {
    if (!saved_ok_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHONL still echoes the newline, so the cursor moves on after the answer even though its
    // characters stay hidden.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(fd_, TCSAFLUSH, &quiet);
  }
  ~NoEcho() { restore(); }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

private:
  void restore() const {
    if (saved_ok_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  }

  int fd_;
  termios saved_{};
  bool saved_ok_;
  // Members are built in declaration order, so saved_ and saved_ok_ are set before this callback
  // is registered.
  RestoreOnInterrupt on_interrupt_{[this] { restore(); }};
};

}  // namespace

PromptAnswer ask_password(std::string_view prompt) {
  const Terminal terminal;
  if (terminal.fd() < 0) return PromptFailure::no_terminal;
  const auto shown = gbk_to_terminal(prompt);
  // A prompt that cannot be converted is not shown, but the answer is still read.
  if (shown && ::write(terminal.fd(), shown->data(), shown->size()) < 0) return PromptFailure::no_terminal;

  const NoEcho no_echo(terminal.fd());
  std::string line;
  char c = 0;
  while (true) {
    const ssize_t n = ::read(terminal.fd(), &c, 1);
    // A read cut short by a signal is retried; 0 bytes (end of input) or any other error means no
    // line came.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return PromptFailure::no_answer;
    if (c == '\n') break;
    line += c;
  }
  // A line ending in CR LF also loses its CR.
  if (line.ends_with('\r')) line.pop_back();
  auto password = terminal_to_gbk(line);
  if (!password) return PromptFailure::not_gbk;
  return std::move(*password);
}

}  // namespace quillet::cli
