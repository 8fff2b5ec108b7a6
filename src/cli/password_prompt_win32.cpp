#include "cli/password_prompt.h"
#include "platform/win32/wide.h"

#include <windows.h>

#include <string>

namespace quillet::cli {
namespace {

using platform::win32::from_utf16;
using platform::win32::gbk_code_page;
using platform::win32::to_utf16;

class ConsoleHandle {
public:
  explicit ConsoleHandle(const wchar_t* name)
      : handle_(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr)) {}
  ~ConsoleHandle() {
    if (ok()) CloseHandle(handle_);
  }
  ConsoleHandle(const ConsoleHandle&) = delete;
  ConsoleHandle& operator=(const ConsoleHandle&) = delete;
  [[nodiscard]] bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  [[nodiscard]] HANDLE get() const { return handle_; }

private:
  HANDLE handle_;
};

// Turns echo off for its lifetime.
class NoEcho {
public:
  explicit NoEcho(HANDLE input) : input_(input), saved_ok_(GetConsoleMode(input, &saved_) != 0) {
    if (saved_ok_) SetConsoleMode(input_, (saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  }
  ~NoEcho() {
    if (saved_ok_) SetConsoleMode(input_, saved_);
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool saved_ok_;
};

void write(HANDLE output, std::wstring_view text) {
  DWORD written = 0;
  WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

std::optional<std::string> ask_password(std::string_view prompt) {
  const ConsoleHandle input(L"CONIN$");
  const ConsoleHandle output(L"CONOUT$");
  if (!input.ok() || !output.ok()) return std::nullopt;
  write(output.get(), to_utf16(gbk_code_page, prompt).value_or(L""));

  std::wstring line;
  {
    const NoEcho no_echo(input.get());
    wchar_t buffer[256];
    DWORD got = 0;
    while (ReadConsoleW(input.get(), buffer, 256, &got, nullptr) && got > 0) {
      line.append(buffer, got);
      if (line.ends_with(L'\n')) break;
    }
  }
  write(output.get(), L"\r\n");
  if (!line.ends_with(L'\n')) return std::nullopt;
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
  return from_utf16(gbk_code_page, line);
}

}  // namespace quillet::cli
