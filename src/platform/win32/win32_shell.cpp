#include "platform/win32/win32_shell.h"

#include "platform/win32/wide.h"

#include <windows.h>
#include <shellapi.h>

namespace quillet::platform::win32 {

bool Win32Shell::open(const std::string& target) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", to_wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

std::string Win32Folders::program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L"\\/");
  return from_wide(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

std::string Win32Folders::temporary_folder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::wstring path(buffer, n);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return from_wide(path);
}

Win32InstanceLock::~Win32InstanceLock() {
  if (mutex_) CloseHandle(mutex_);
}

bool Win32InstanceLock::acquire(const std::string& name) {
  HANDLE m = CreateMutexW(nullptr, TRUE, to_wide("Local\\" + name).c_str());
  if (!m) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m);
    return false;
  }
  mutex_ = m;
  return true;
}

}  // namespace quillet::platform::win32
