#include "platform/win32/win32_clipboard.h"

#include "platform/win32/wide.h"

#include <windows.h>

#include <cstring>

namespace quillet::platform::win32 {
namespace {

// The clipboard, open for this thread while this lives. Another program may hold it for a
// moment, so opening is tried a few times.
class OpenedClipboard {
public:
  OpenedClipboard() {
    for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
      if (attempt > 0) Sleep(20);
      open_ = OpenClipboard(nullptr) != FALSE;
    }
  }
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  [[nodiscard]] bool open() const { return open_; }

private:
  bool open_ = false;
};

// Global memory that is freed unless the clipboard took it over.
class GlobalMemory {
public:
  explicit GlobalMemory(std::size_t bytes) : memory_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
  ~GlobalMemory() {
    if (memory_) GlobalFree(memory_);
  }
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;
  [[nodiscard]] HGLOBAL get() const { return memory_; }
  void release() { memory_ = nullptr; }

private:
  HGLOBAL memory_;
};

// A locked view of global memory.
class Locked {
public:
  explicit Locked(HGLOBAL memory) : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
  ~Locked() {
    if (data_) GlobalUnlock(memory_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  [[nodiscard]] void* data() const { return data_; }

private:
  HGLOBAL memory_;
  void* data_;
};

}  // namespace

bool Win32Clipboard::set_text(std::string_view text) {
  const std::wstring wide = to_wide(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  GlobalMemory memory(bytes);
  {
    const Locked locked(memory.get());
    if (!locked.data()) return false;
    std::memcpy(locked.data(), wide.c_str(), bytes);
  }
  const OpenedClipboard clipboard;
  if (!clipboard.open() || !EmptyClipboard()) return false;
  if (!SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
  memory.release();  // the clipboard owns it now
  return true;
}

std::optional<std::string> Win32Clipboard::text() {
  const OpenedClipboard clipboard;
  if (!clipboard.open()) return std::nullopt;
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return std::nullopt;
  const Locked locked(data);
  if (!locked.data()) return std::nullopt;
  const auto* chars = static_cast<const wchar_t*>(locked.data());
  // The text ends at its zero character, and never beyond the memory block.
  const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < capacity && chars[length] != L'\0') ++length;
  return from_wide(std::wstring_view(chars, length));
}

}  // namespace quillet::platform::win32
