// How quillet ends when it is interrupted (Ctrl-C) or asked to stop: the terminal gets back the
// state it had before the tool changed it, every unfinished output is removed, and the process
// ends as interrupted. On Linux that covers SIGINT, SIGTERM, SIGHUP and SIGQUIT (unless the
// process was started with them ignored) and the status is the usual 128 + the signal's number;
// on Windows it covers the console's control events and the status is STATUS_CONTROL_C_EXIT.
// A write to standard output or error whose reader has gone (SIGPIPE) ends it the same way.
#pragma once

#include <functional>

namespace quillet::cli {

// Call once, at the start of main, before any other thread exists.
void end_cleanly_when_interrupted();

// Called when a write to standard output or error failed: when its reader has gone (a closed
// pipe), the process ends as interrupted, as SIGPIPE would end it (on Windows with status 1);
// otherwise nothing happens.
void end_if_reader_gone();

// While it lives, an interruption runs restore before the process ends.
class RestoreOnInterrupt {
public:
  explicit RestoreOnInterrupt(std::function<void()> restore);
  ~RestoreOnInterrupt();
  RestoreOnInterrupt(const RestoreOnInterrupt&) = delete;
  RestoreOnInterrupt& operator=(const RestoreOnInterrupt&) = delete;

private:
  std::function<void()> restore_;
};

namespace detail {
// The common ending, run on the thread that receives the interruption; end_process never returns.
void end_interrupted(const std::function<void()>& end_process);
}  // namespace detail

}  // namespace quillet::cli
