/*
 * Reads the local wall-clock time and the system tick count, and pauses the calling thread.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

namespace quillet::platform::win32 {

LocalTime Win32Clock::now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace quillet::platform::win32

namespace quillet::platform {

// GetTickCount64 counts milliseconds since the system started and does not wrap around.
long long steady_milliseconds() { return static_cast<long long>(GetTickCount64()); }

void pause_milliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace quillet::platform
