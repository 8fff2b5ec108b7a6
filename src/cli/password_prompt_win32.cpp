/*
 * Asks for a password on the Windows console. The console's input and output are opened by their
 * device names, so redirected standard streams play no part. The prompt is converted from GBK to
 * UTF-16 and written, the line is read as UTF-16 with echo off, and the answer is converted back
 * to GBK. The braces around the read end NoEcho before the line break is written, so the console
 * mode is restored first.
 */
#include "cli/password_prompt.h"

#include "cli/interruption.h"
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

// Turns echo off for its lifetime, an interruption included.
class NoEcho {
public:
  explicit NoEcho(HANDLE input) : input_(input), saved_ok_(GetConsoleMode(input, &saved_) != 0) {
    // Line input makes ReadConsoleW return only after Enter, with the line's CR LF at its end.
    if (saved_ok_) SetConsoleMode(input_, (saved_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  }
  ~NoEcho() { restore(); }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

private:
  void restore() const {
    if (saved_ok_) SetConsoleMode(input_, saved_);
  }

  HANDLE input_;
  DWORD saved_ = 0;
  bool saved_ok_;
  RestoreOnInterrupt on_interrupt_{[this] { restore(); }};
};

void write(HANDLE output, std::wstring_view text) {
  DWORD written = 0;
  WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

PromptAnswer ask_password(std::string_view prompt) {
  const ConsoleHandle input(L"CONIN$");
  const ConsoleHandle output(L"CONOUT$");
  if (!input.ok() || !output.ok()) return PromptFailure::no_terminal;
  // A prompt that cannot be converted is written as nothing.
  write(output.get(), to_utf16(gbk_code_page, prompt).value_or(L""));

  std::wstring line;
  {
    const NoEcho no_echo(input.get());
    wchar_t buffer[256];
    DWORD got = 0;
    // Reads 256 units at a time until the text ends in a line feed. A failed read or zero units
    // stops the loop and leaves the line without its line feed, which ends as no_answer below.
    while (ReadConsoleW(input.get(), buffer, 256, &got, nullptr) && got > 0) {
      line.append(buffer, got);
      if (line.ends_with(L'\n')) break;
    }
  }
  // With echo off, the Enter key is not shown, so the line break is written here after echo is
  // back.
  write(output.get(), L"\r\n");
  // Ctrl-Z at the start of a line is the console's end of input.
  if (!line.ends_with(L'\n') || line.starts_with(L'\x1a')) return PromptFailure::no_answer;
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
  auto password = from_utf16(gbk_code_page, line);
  if (!password) return PromptFailure::not_gbk;
  return std::move(*password);
}

}  // namespace quillet::cli
