/*
 * Gets the executable's path, enlarging the buffer until the whole path fits.
 */
#include "platform/win32/program_path.h"

#include <windows.h>

namespace quillet::platform::win32 {

std::wstring program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // An n equal to the size means the path was cut short, so the buffer doubles, 260 to 520, and
    // the call repeats.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace quillet::platform::win32
