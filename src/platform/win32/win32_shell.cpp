#include "platform/win32/win32_shell.h"

#include "platform/clock.h"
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

namespace {

// The tag of a message between instances in COPYDATASTRUCT::dwData: "QLIM".
constexpr ULONG_PTR instance_message_tag = 0x514C494D;
// How long a later start looks for the holder's receiver, which a holder that is still starting
// has not made yet, and how long it waits for the holder to take the message once found (its
// window thread may be busy opening its windows).
constexpr long long receiver_patience_ms = 5000;
constexpr UINT take_patience_ms = 10000;

std::wstring receiver_class(const std::string& name) { return to_wide(name) + L".Receiver"; }

LRESULT CALLBACK receiver_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* take = reinterpret_cast<const std::function<bool(std::string_view)>*>(
        GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (!take || !data || data->dwData != instance_message_tag) return FALSE;
    try {
      return (*take)({static_cast<const char*>(data->lpData), data->cbData}) ? TRUE : FALSE;
    } catch (...) {
      // Nothing may leave a window procedure; the sender hears that the message was not taken.
      return FALSE;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

Win32InstanceLock::~Win32InstanceLock() {
  if (receiver_) DestroyWindow(static_cast<HWND>(receiver_));
  if (mutex_) CloseHandle(mutex_);
}

void Win32InstanceLock::receive(const std::string& name, std::function<bool(std::string_view message)> take) {
  take_ = std::move(take);
  if (receiver_) return;
  const std::wstring cls = receiver_class(name);
  WNDCLASSW wc{};
  wc.lpfnWndProc = receiver_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = cls.c_str();
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, cls.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!window) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&take_));
  receiver_ = window;
}

bool Win32InstanceLock::send(const std::string& name, std::string_view message) {
  const std::wstring cls = receiver_class(name);
  const long long deadline = steady_milliseconds() + receiver_patience_ms;
  HWND receiver = nullptr;
  while (!(receiver = FindWindowExW(HWND_MESSAGE, nullptr, cls.c_str(), nullptr))) {
    if (steady_milliseconds() >= deadline) return false;
    Sleep(50);
  }
  // This start comes from the user's action, so it may let the running window come to the front.
  DWORD receiver_process = 0;
  GetWindowThreadProcessId(receiver, &receiver_process);
  AllowSetForegroundWindow(receiver_process);
  COPYDATASTRUCT data{instance_message_tag, static_cast<DWORD>(message.size()), const_cast<char*>(message.data())};
  DWORD_PTR taken = FALSE;
  return SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             take_patience_ms, &taken) != 0 &&
         taken == TRUE;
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
