#include "cli/interruption.h"

#include <windows.h>

#include <cerrno>

namespace quillet::cli {
namespace {

// Runs on a thread the system starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The status the system's own handler gives a console program ended by Ctrl-C.
      detail::end_interrupted([] { ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); });
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void end_cleanly_when_interrupted() { SetConsoleCtrlHandler(on_console_event, TRUE); }

void end_if_reader_gone() {
  if (errno == EPIPE) detail::end_interrupted([] { ExitProcess(1); });
}

}  // namespace quillet::cli
