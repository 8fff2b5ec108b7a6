#include "cli/interruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace quillet::cli {
namespace {

// Ends the process through the signal's own default action, so that its parent sees it end by
// that signal (a shell reports 128 + its number).
[[noreturn]] void end_by(int signal_number) {
  ::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::raise(signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  ::_exit(128 + signal_number);
}

// Whether SIGPIPE goes to the waiting thread: not when the process was started with it ignored.
std::atomic<bool> broken_pipe_signalled{false};

}  // namespace

void end_if_reader_gone() {
  if (errno != EPIPE) return;
  if (!broken_pipe_signalled) detail::end_interrupted([] { ::_exit(1); });
  // A write to a closed pipe raises SIGPIPE in the writing thread, where it is blocked; the same
  // signal sent to the process reaches the waiting thread, which ends it.
  ::kill(::getpid(), SIGPIPE);
  for (;;) ::pause();
}

void end_cleanly_when_interrupted() {
  // The signals are blocked in every thread and taken by one waiting thread, which may then do
  // what a signal handler may not: take locks, remove files, restore the terminal.
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction current {};
    // A signal the process was started with ignored (nohup, a background job) stays ignored.
    if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&stops, signal_number);
      if (signal_number == SIGPIPE) broken_pipe_signalled = true;
    }
  }
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  std::thread([stops] {
    int signal_number = 0;
    while (sigwait(&stops, &signal_number) != 0) {
    }
    detail::end_interrupted([signal_number] { end_by(signal_number); });
  }).detach();
}

}  // namespace quillet::cli
