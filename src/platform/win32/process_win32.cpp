#include "platform/process.h"

#include <windows.h>

namespace quillet::platform {

std::uint32_t current_process_id() { return GetCurrentProcessId(); }

bool process_running(std::uint32_t id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  // A process that has ended lives on as an object while anyone holds a handle to it.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace quillet::platform
