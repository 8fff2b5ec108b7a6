#include "platform/win32/win32_shell.h"

#include "platform/win32/com.h"
#include "platform/win32/program_path.h"
#include "platform/win32/wide.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace quillet::platform::win32 {
namespace {

// The two handles CreateProcessW hands out, closed on every path.
struct ProcessHandles {
  PROCESS_INFORMATION info{};
  ProcessHandles() = default;
  ProcessHandles(const ProcessHandles&) = delete;
  ProcessHandles& operator=(const ProcessHandles&) = delete;
  ~ProcessHandles() {
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
  }
};

// Starts a process in a normally shown window and waits up to idle_wait_ms for it to be ready for
// input. application: the program file, or nullptr to take it from the command line.
bool start(const wchar_t* application, std::wstring command, const std::wstring& folder, unsigned idle_wait_ms) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  ProcessHandles process;
  // CreateProcessW may write into the command line.
  if (!CreateProcessW(application, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process.info)) {
    return false;
  }
  // A process without windows (a console program) does not wait here at all.
  WaitForInputIdle(process.info.hProcess, idle_wait_ms);
  return true;
}

bool plain_file_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

bool Win32Shell::open(const std::string& target) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", to_wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

bool Win32Shell::create_shortcut(const Shortcut& shortcut) {
  const ComApartment com;
  if (!com.ready()) return false;
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void()))) {
    return false;
  }
  if (FAILED(link->SetPath(to_wide(shortcut.target).c_str())) ||
      FAILED(link->SetWorkingDirectory(to_wide(shortcut.working_folder).c_str())) ||
      FAILED(link->SetDescription(to_wide(shortcut.description).c_str())) ||
      FAILED(link->SetShowCmd(SW_SHOWNORMAL))) {
    return false;
  }
  const auto file = link.as<IPersistFile>(IID_IPersistFile);
  return file && SUCCEEDED(file->Save(to_wide(shortcut.link_path).c_str(), TRUE));
}

bool Win32Shell::start_process(const std::string& command_line, const std::string& working_folder,
                               unsigned idle_wait_ms) {
  return start(nullptr, to_wide(command_line), to_wide(working_folder), idle_wait_ms);
}

bool Win32Shell::run_script(const std::string& folder, const std::string& name, unsigned idle_wait_ms) {
  if (!plain_file_name(name) || folder.empty()) return false;
  // The interpreter from the system folder, never one found in the program's or the current folder.
  wchar_t system[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  const std::wstring interpreter = std::wstring(system, n) + L"\\cmd.exe";
  // No AutoRun commands, no delayed expansion: the script runs as written.
  return start(interpreter.c_str(), L"cmd.exe /d /v:off /c " + to_wide(name), to_wide(folder), idle_wait_ms);
}

std::string Win32Folders::program_folder() {
  const std::wstring path = program_path();
  const auto slash = path.find_last_of(L"\\/");
  return from_wide(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

std::string Win32Folders::program_file_name() {
  const std::wstring path = program_path();
  const auto slash = path.find_last_of(L"\\/");
  if (path.empty() || slash == std::wstring::npos) return {};
  // A name that GBK cannot hold would come back as another name: then none at all.
  return from_utf16(gbk_code_page, std::wstring_view(path).substr(slash + 1)).value_or(std::string());
}

std::string Win32Folders::temporary_folder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::wstring path(buffer, n);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return from_wide(path);
}

std::string Win32Folders::desktop_folder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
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
