/*
 * Drives another Windows program from a test: it finds the program's top-level windows and their
 * child controls, reads and sets their texts through window messages, and clicks by sending
 * messages. Texts cross the boundary as UTF-16 and are held here as GBK strings. App starts the
 * program, either in place or copied into a fresh temporary folder with extra files. It puts the
 * program in a job that ends it with the test, and then finds Window, MessageBoxWindow and
 * PopupMenu objects among its windows. Every wait goes through wait_until, which polls a condition
 * while pumping this thread's messages, so replies to asynchronous sends arrive. File,
 * temporary-folder and HKEY_CURRENT_USER registry helpers complete the set.
 */
#include "driver.h"

#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

namespace e2e {
namespace {

// Every narrow string this file takes or returns is in this code page; to_wide and to_gbk convert
// at the Win32 boundary.
constexpr UINT gbk_code_page = 936;
// How long one message to the program may take before we stop waiting for its answer.
constexpr UINT message_timeout_ms = 5000;

// The first call measures the result and the second fills it. Empty input returns early, because a
// zero-length conversion is reported as a failure.
std::wstring convert_to_wide(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), length);
  return wide;
}

// A character the target code page lacks comes back as that code page's default character, since
// no default is passed.
std::string convert_from_wide(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

// Failure messages go to a Linux terminal or log: UTF-8.
std::string utf8(std::string_view gbk) { return convert_from_wide(CP_UTF8, to_wide(gbk)); }

bool same_class(std::string_view a, std::string_view b) {
  // TRUE makes the ordinal comparison ignore case, so "button" matches the "Button" class.
  return CompareStringOrdinal(to_wide(a).c_str(), -1, to_wide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Handles this thread's messages, among them the replies of SendMessageCallbackW.
void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Returns nullopt when the call fails or the program does not answer within five seconds, so a
// hung program makes a read come back empty instead of blocking the test.
std::optional<LRESULT> send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_NORMAL, message_timeout_ms, &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

DWORD process_of(HWND hwnd) {
  DWORD process_id = 0;
  // If the window no longer exists the id is not filled and stays 0.
  GetWindowThreadProcessId(hwnd, &process_id);
  return process_id;
}

// Shared by every send_and_settle call: on_reply adds the number of each answered call, and the
// waiting call erases its own number.
std::set<ULONG_PTR>& replied_calls() {
  static std::set<ULONG_PTR> calls;
  return calls;
}

void CALLBACK on_reply(HWND, UINT, ULONG_PTR call, LRESULT) { replied_calls().insert(call); }

// Sends a message that may start anything, a modal box included, and waits until the program
// has handled it; or until it shows a window it did not show before, or the top-level window of
// the target is disabled (a modal box is up), or the target is gone; or the deadline passes.
void send_and_settle(HWND target, UINT message, WPARAM wparam, LPARAM lparam) {
  // Each send gets a new number, so a late reply to an earlier call that stopped waiting cannot be
  // taken for this one.
  static ULONG_PTR last_call = 0;
  const ULONG_PTR call = ++last_call;
  const DWORD process_id = process_of(target);
  const HWND root = GetAncestor(target, GA_ROOT);
  // Taken before sending: a modal box disables its owner, and that change can only be seen against
  // the earlier state.
  const bool root_was_enabled = root != nullptr && IsWindowEnabled(root);
  std::set<HWND> shown_before;
  for (const Window& window : top_level_windows(process_id)) shown_before.insert(window.hwnd());

  // SendMessageCallbackW returns at once. The reply reaches on_reply only when this thread pumps
  // its messages, which wait_until does between checks.
  if (!SendMessageCallbackW(target, message, wparam, lparam, on_reply, call)) return;
  // If none of these conditions comes true before the deadline, the function returns without
  // reporting anything.
  wait_until([&] {
    if (replied_calls().erase(call) != 0) return true;
    if (!IsWindow(target)) return true;
    if (root_was_enabled && !IsWindowEnabled(root)) return true;
    for (const Window& window : top_level_windows(process_id)) {
      if (shown_before.count(window.hwnd()) == 0) return true;
    }
    return false;
  });
}

std::wstring window_text(HWND hwnd) {
  const auto length = send(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (!length) return {};
  // One more character for the terminating null WM_GETTEXT writes. The result is cut to the count
  // actually copied, which can differ if the text changed between the two messages.
  std::wstring text(static_cast<size_t>(*length) + 1, L'\0');
  const auto copied = send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  if (!copied) return {};
  text.resize(static_cast<size_t>(*copied));
  return text;
}

std::string class_of(HWND hwnd) {
  wchar_t name[256] = {};
  // Longer class names are cut to the 256-character buffer.
  GetClassNameW(hwnd, name, 256);
  return to_gbk(name);
}

std::string temp_root() {
  wchar_t path[MAX_PATH + 1] = {};
  // GetTempPathW ends its path with a backslash. The backslash is stripped so callers can append
  // "\\name". A failed call gives length 0 and so an empty root.
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  std::string root = to_gbk(std::wstring_view(path, length));
  while (!root.empty() && root.back() == '\\') root.pop_back();
  return root;
}

// A new, empty folder under the temporary folder.
std::optional<std::string> make_temp_folder() {
  // The process id, tick count and a per-process counter keep names from colliding across parallel
  // test processes and across calls within one. Each of the up to 100 attempts uses a new counter
  // value.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << temp_root() << "\\quillet-e2e-" << GetCurrentProcessId() << '-' << GetTickCount64() << '-'
         << ++counter;
    if (CreateDirectoryW(to_wide(name.str()).c_str(), nullptr)) return name.str();
  }
  return std::nullopt;
}

// Deletes a folder with everything in it, read-only and hidden files included.  A program that
// has just ended may still hold a file for a moment, so this tries a few times.
bool remove_tree_once(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // Skipping the entries for the folder itself and its parent keeps the recursion from
      // looping.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // Attributes are reset first, because a read-only file or folder cannot be deleted.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree_once(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Also true when the folder is already gone, so a retry after another attempt removed it counts
  // as done.
  return RemoveDirectoryW(folder.c_str()) || GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void remove_tree(const std::string& folder) {
  const std::wstring wide = to_wide(folder);
  // Retries for up to five seconds; the outcome is not reported.
  wait_until([&] { return remove_tree_once(wide); }, 5000);
}

// Every process we start belongs to this job: when the test process ends, however it ends, they
// end with it.
HANDLE kill_on_exit_job() {
  // Created once, on first use. The handle is never closed, so KILL_ON_JOB_CLOSE ends every
  // process in the job when the test process's handles close at exit. If creation fails the handle
  // is null and programs start outside any job.
  static HANDLE job = [] {
    HANDLE handle = CreateJobObjectW(nullptr, nullptr);
    if (handle != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return handle;
  }();
  return job;
}

std::string file_name_of(std::string_view path) {
  // Either separator counts: "C:\\dir/prog.exe" gives "prog.exe".
  const size_t slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string describe_windows(const std::vector<Window>& windows) {
  if (windows.empty()) return "  (none)\n";
  std::string lines;
  for (const Window& window : windows) {
    lines += "  " + utf8(window.class_name()) + " \"" + utf8(window.caption()) + "\"\n";
  }
  return lines;
}

struct RegistryKey {
  HKEY handle = nullptr;
  ~RegistryKey() {
    if (handle != nullptr) RegCloseKey(handle);
  }
};

}  // namespace

// --- texts, paths, waiting -------------------------------------------------------------------

std::wstring to_wide(std::string_view gbk) { return convert_to_wide(gbk_code_page, gbk); }
std::string to_gbk(std::wstring_view wide) { return convert_from_wide(gbk_code_page, wide); }

std::string windows_path(std::string_view path) {
  // A path starting with '/' gets "Z:" in front and all slashes turned around: "/home/a/x.exe"
  // becomes "Z:\\home\\a\\x.exe". Other paths only have their slashes turned.
  std::string result = path.size() >= 1 && path[0] == '/' ? "Z:" + std::string(path) : std::string(path);
  for (char& c : result) {
    if (c == '/') c = '\\';
  }
  return result;
}

DWORD default_timeout() {
  // Read once. A value that is not a positive number (wcstoul gives 0) falls back to 20000 ms.
  static const DWORD timeout = [] {
    wchar_t value[32] = {};
    if (GetEnvironmentVariableW(L"QUILLET_E2E_TIMEOUT_MS", value, 32) > 0) {
      const unsigned long parsed = std::wcstoul(value, nullptr, 10);
      if (parsed > 0) return static_cast<DWORD>(parsed);
    }
    return DWORD{20000};
  }();
  return timeout;
}

bool wait_until(const std::function<bool()>& done, DWORD timeout_ms) {
  // The condition is checked before the deadline, so a condition already met returns true even
  // with a zero timeout.
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    // Pumping lets SendMessageCallbackW replies and this thread's own windows make progress. The
    // wait then sleeps up to 10 ms, or less if input arrives.
    pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// --- the display -----------------------------------------------------------------------------

ScreenCapture capture_screen(const RECT& area) {
  ScreenCapture shot;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  // An empty or inverted area, and a failed copy, give a capture with zero size and no pixels.
  if (width <= 0 || height <= 0) return shot;
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so pixel 0 is the area's top-left corner and rows
  // follow in screen order.
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY)) {
      GdiFlush();
      const auto* pixels = static_cast<const DWORD*>(bits);
      shot.width = width;
      shot.height = height;
      shot.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
        const DWORD pixel = pixels[i];  // 0x00RRGGBB
        // RGB() reorders the channels into a COLORREF, so captured pixels compare equal to colours
        // written as RGB(r, g, b).
        shot.pixels.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
      }
    }
    SelectObject(memory, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

size_t ScreenCapture::differences(const ScreenCapture& other) const {
  // Captures of different sizes get a count above either pixel count, so no threshold of allowed
  // differences can accept them.
  if (width != other.width || height != other.height) return std::max(pixels.size(), other.pixels.size()) + 1;
  size_t count = 0;
  for (size_t i = 0; i < pixels.size(); ++i) count += pixels[i] != other.pixels[i] ? 1 : 0;
  return count;
}

// --- Control ---------------------------------------------------------------------------------

std::string Control::text() const { return hwnd_ ? to_gbk(window_text(hwnd_)) : std::string(); }
std::string Control::class_name() const { return hwnd_ ? class_of(hwnd_) : std::string(); }
int Control::id() const { return hwnd_ ? GetDlgCtrlID(hwnd_) : 0; }
LONG Control::style() const { return hwnd_ ? GetWindowLongW(hwnd_, GWL_STYLE) : 0; }
bool Control::exists() const { return hwnd_ && IsWindow(hwnd_); }
bool Control::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
bool Control::enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

RECT Control::rect() const {
  RECT rect = {};
  if (hwnd_) GetWindowRect(hwnd_, &rect);
  return rect;
}

// Returns the last text read, whether or not it matched, so a failed expectation can show what the
// control held.
std::string Control::wait_text(std::string_view expected, DWORD timeout_ms) const {
  std::string last;
  wait_until([&] { return (last = text()) == expected; }, timeout_ms);
  return last;
}

void Control::click() const {
  // Sent through send_and_settle, so a click that opens a modal box returns once the box is up
  // instead of blocking until it closes.
  if (hwnd_) send_and_settle(hwnd_, BM_CLICK, 0, 0);
}

void Control::click_label() const {
  if (!hwnd_) return;
  RECT client = {};
  GetClientRect(hwnd_, &client);
  POINT centre = {(client.right - client.left) / 2, (client.bottom - client.top) / 2};
  HWND target = hwnd_;
  // A Static without SS_NOTIFY lets mouse clicks through to its parent. The click therefore goes
  // to the parent, at the label's centre converted into the parent's client coordinates.
  const bool transparent = same_class(class_name(), "Static") && (style() & SS_NOTIFY) == 0;
  if (transparent && GetParent(hwnd_) != nullptr) {
    target = GetParent(hwnd_);
    MapWindowPoints(hwnd_, target, &centre, 1);
  }
  const LPARAM where = MAKELPARAM(centre.x, centre.y);
  send_and_settle(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
  // The button-down may have closed the window, so the button-up is sent only if the target still
  // exists.
  if (IsWindow(target)) send_and_settle(target, WM_LBUTTONUP, 0, where);
}

void Control::set_text(std::string_view text) const {
  if (!hwnd_) return;
  const std::wstring wide = to_wide(text);
  send(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

bool Control::checked() const { return hwnd_ && send(hwnd_, BM_GETCHECK, 0, 0).value_or(0) == BST_CHECKED; }

// Toggles by clicking, so the program gets the same notification a user's click sends. Nothing
// happens when the box is already in the wanted state.
void Control::set_checked(bool checked_) const {
  if (hwnd_ && checked() != checked_) click();
}

std::vector<COLORREF> Control::colors() const {
  if (!hwnd_ || !IsWindowVisible(hwnd_)) return {};
  // Other programs' windows share the display: bring this one to the top, without activating it.
  SetWindowPos(GetAncestor(hwnd_, GA_ROOT), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The colours come from the screen, so anything drawn over the control's rectangle counts too.
  // The set leaves them sorted and without duplicates.
  const std::vector<COLORREF> pixels = capture_screen(rect()).pixels;
  const std::set<COLORREF> distinct(pixels.begin(), pixels.end());
  return {distinct.begin(), distinct.end()};
}

bool Control::shows_color(COLORREF color, DWORD timeout_ms) const {
  return wait_until(
      [&] {
        const std::vector<COLORREF> shown = colors();
        return std::find(shown.begin(), shown.end(), color) != shown.end();
      },
      timeout_ms);
}

void Control::right_click() const {
  if (!hwnd_) return;
  // A popup menu closes as soon as its window loses the foreground: the window comes to the front
  // first.
  const HWND root = GetAncestor(hwnd_, GA_ROOT);
  SetForegroundWindow(root);
  // A failure is recorded, but the click is still sent.
  if (!wait_until([&] { return GetForegroundWindow() == root; })) ADD_FAILURE() << "the window does not come to the front";
  RECT client = {};
  GetClientRect(hwnd_, &client);
  POINT centre{(client.right - client.left) / 2, (client.bottom - client.top) / 2};
  const LPARAM where = MAKELPARAM(centre.x, centre.y);
  // The pointer stands where the click is: a list view that sees the pointer move away from the
  // button while it waits for the button to come up starts a drag instead of a click, and a menu
  // opens at the pointer.
  ClientToScreen(hwnd_, &centre);
  SetCursorPos(centre.x, centre.y);
  // Posted, as the mouse does: a list view waits for the button to come up in its own message loop.
  PostMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, where);
  PostMessageW(hwnd_, WM_RBUTTONUP, 0, where);
}

int Control::list_row_count() const {
  // 0 when there is no handle or the list does not answer in time.
  return hwnd_ ? static_cast<int>(send(hwnd_, LVM_GETITEMCOUNT, 0, 0).value_or(0)) : 0;
}

std::string Control::list_cell(int row, int column) const {
  if (!hwnd_) return {};
  // LVM_GETITEMTEXTW takes a pointer in the list's own process. The item and its text buffer are
  // allocated there, the item is written in, and the text is read back from that memory.
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_of(hwnd_));
  if (process == nullptr) return {};
  constexpr size_t chars = 2048;
  // The item and its text buffer, in the program's address space: the list writes the text there.
  void* lent = VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + chars * sizeof(wchar_t), MEM_COMMIT | MEM_RESERVE,
                              PAGE_READWRITE);
  std::string text;
  if (lent != nullptr) {
    LVITEMW item = {};
    item.iSubItem = column;
    item.cchTextMax = static_cast<int>(chars);
    item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(lent) + sizeof(LVITEMW));
    std::wstring buffer(chars, L'\0');
    if (WriteProcessMemory(process, lent, &item, sizeof item, nullptr)) {
      const auto copied = send(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(lent));
      if (copied && ReadProcessMemory(process, item.pszText, buffer.data(), chars * sizeof(wchar_t), nullptr)) {
        // The reply is the number of characters copied. It is capped at the buffer, so longer cell
        // texts come back cut to fit.
        buffer.resize(std::min(static_cast<size_t>(*copied), chars));
        text = to_gbk(buffer);
      }
    }
    VirtualFreeEx(process, lent, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

void Control::list_select(int row) const {
  if (!hwnd_) return;
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process_of(hwnd_));
  if (process == nullptr) return;
  // The item states, in the program's address space.
  void* lent = VirtualAllocEx(process, nullptr, sizeof(LVITEMW), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (lent != nullptr) {
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (WriteProcessMemory(process, lent, &item, sizeof item, nullptr)) {
      // Row -1 makes LVM_SETITEMSTATE apply to every item. With state 0 under the mask, all rows
      // lose selection and focus before the chosen row gets both.
      send(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(lent));  // every row off
    }
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (WriteProcessMemory(process, lent, &item, sizeof item, nullptr)) {
      send(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(lent));
    }
    VirtualFreeEx(process, lent, 0, MEM_RELEASE);
  }
  CloseHandle(process);
}

// For example: Button #1 "OK" hidden. Texts are turned into UTF-8 for failure messages.
std::string Control::describe() const {
  if (!hwnd_) return "(no control)";
  std::ostringstream line;
  line << utf8(class_name()) << " #" << id() << " \"" << utf8(text()) << "\"";
  if (!visible()) line << " hidden";
  if (!enabled()) line << " disabled";
  return line.str();
}

// For example: Edit #2, or Button "OK" when a text is given. Index 0 is left out.
std::string ControlQuery::describe() const {
  std::string description = class_name ? utf8(*class_name) : "control";
  if (text) description += " \"" + utf8(*text) + "\"";
  if (index != 0) description += " #" + std::to_string(index);
  return description;
}

// --- Window ----------------------------------------------------------------------------------

std::string Window::caption() const {
  if (!hwnd_) return {};
  wchar_t text[1024] = {};
  // GetWindowTextW has no timeout, unlike Control::text. Captions longer than 1023 characters are
  // cut.
  const int length = GetWindowTextW(hwnd_, text, 1024);
  return to_gbk(std::wstring_view(text, static_cast<size_t>(length > 0 ? length : 0)));
}

std::string Window::class_name() const { return hwnd_ ? class_of(hwnd_) : std::string(); }
bool Window::exists() const { return hwnd_ && IsWindow(hwnd_); }
bool Window::visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
bool Window::enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }
DWORD Window::process_id() const { return hwnd_ ? process_of(hwnd_) : 0; }

RECT Window::rect() const {
  RECT rect = {};
  if (hwnd_) GetWindowRect(hwnd_, &rect);
  return rect;
}

RECT Window::client_rect() const {
  RECT rect = {};
  if (hwnd_) GetClientRect(hwnd_, &rect);
  return rect;
}

std::vector<Control> Window::controls() const {
  std::vector<Control> found;
  if (!hwnd_) return found;
  // EnumChildWindows also reaches nested children, such as the edit box inside a combo box, so
  // callers that want only direct children filter by parent.
  EnumChildWindows(
      hwnd_,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<Control>*>(list)->emplace_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::optional<Control> Window::find(const ControlQuery& query) const {
  int seen = 0;
  for (const Control& control : controls()) {
    if (query.visible_only && !control.visible()) continue;
    if (query.class_name && !same_class(control.class_name(), *query.class_name)) continue;
    if (query.text && control.text() != *query.text) continue;
    // query.index counts matches from 0: the comparison uses seen before it is incremented, so
    // index 0 returns the first match.
    if (seen++ == query.index) return control;
  }
  return std::nullopt;
}

Control Window::control(const ControlQuery& query, DWORD timeout_ms) const {
  if (!hwnd_) return {};
  std::optional<Control> found;
  // Polls until a control matches or the timeout passes. On failure it records a test failure
  // listing every control the window has and returns an empty Control, on which later calls do
  // nothing.
  if (wait_until([&] { return (found = find(query)).has_value(); }, timeout_ms)) return *found;
  ADD_FAILURE() << "no " << (query.visible_only ? "visible " : "") << query.describe() << " in window \""
                << utf8(caption()) << "\" within " << timeout_ms << " ms; it has:\n"
                << describe();
  return {};
}

Control Window::button(std::string_view text, DWORD timeout_ms) const {
  return control({.text = std::string(text), .class_name = "Button"}, timeout_ms);
}
// Check boxes are controls of class Button, so the button search finds them.
Control Window::check_box(std::string_view text, DWORD timeout_ms) const { return button(text, timeout_ms); }
Control Window::label(std::string_view text, DWORD timeout_ms) const {
  return control({.text = std::string(text), .class_name = "Static"}, timeout_ms);
}
Control Window::edit(int index, DWORD timeout_ms) const {
  return control({.class_name = "Edit", .index = index}, timeout_ms);
}
Control Window::by_class(std::string_view class_name_, int index, DWORD timeout_ms) const {
  return control({.class_name = std::string(class_name_), .index = index}, timeout_ms);
}

void Window::menu_command(int id) const {
  // The notification code in the high word is 0, as for a command chosen from a menu.
  if (hwnd_) send_and_settle(hwnd_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void Window::close() const {
  if (hwnd_) send_and_settle(hwnd_, WM_CLOSE, 0, 0);
}

bool Window::wait_closed(DWORD timeout_ms) const {
  // A hidden window counts as closed as well as a destroyed one.
  return wait_until([&] { return !IsWindow(hwnd_) || !IsWindowVisible(hwnd_); }, timeout_ms);
}

std::string Window::describe() const {
  if (!hwnd_) return "(no window)\n";
  std::string lines = utf8(class_name()) + " \"" + utf8(caption()) + "\"\n";
  for (const Control& control : controls()) lines += "  " + control.describe() + "\n";
  return lines;
}

// --- message boxes ---------------------------------------------------------------------------

std::string MessageBoxWindow::caption() const { return window_.caption(); }

std::string MessageBoxWindow::text() const {
  // The text is the Static with id 0xFFFF; the icon is a Static too, without text.
  std::string fallback;
  for (const Control& control : window_.controls()) {
    if (!same_class(control.class_name(), "Static")) continue;
    // The mask matches the id whether it reads back as 65535 or as -1.
    if ((control.id() & 0xFFFF) == 0xFFFF) return control.text();
    // The first Static may be the icon, with no text, so the fallback keeps the first non-empty
    // Static text seen.
    if (fallback.empty()) fallback = control.text();
  }
  return fallback;
}

std::vector<int> MessageBoxWindow::buttons() const {
  std::vector<int> ids;
  for (const Control& control : window_.controls()) {
    if (control.visible() && same_class(control.class_name(), "Button")) ids.push_back(control.id());
  }
  return ids;
}

// Clicks the first visible Button with that id, then waits until the box is destroyed or hidden.
// If no such button exists, the press is recorded as a test failure and returns false.
bool MessageBoxWindow::press(int button_id, DWORD timeout_ms) const {
  if (!window_) return false;
  for (const Control& control : window_.controls()) {
    if (control.id() == button_id && control.visible() && same_class(control.class_name(), "Button")) {
      control.click();
      return wait_until([&] { return !window_.exists() || !window_.visible(); }, timeout_ms);
    }
  }
  ADD_FAILURE() << "message box \"" << utf8(text()) << "\" has no button with id " << button_id;
  return false;
}

// --- popup menus -----------------------------------------------------------------------------

namespace {

void post_key(HWND hwnd, WPARAM key) {
  PostMessageW(hwnd, WM_KEYDOWN, key, 1);
  // The key-up lParam sets the previous-state and transition bits with a repeat count of 1, as a
  // real key release carries.
  PostMessageW(hwnd, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

}  // namespace

bool PopupMenu::choose(int position, DWORD timeout_ms) const {
  if (!window_) return false;
  // Keys are posted to the menu window: position 0 takes one Down, and each further position one
  // more.
  for (int i = 0; i <= position; ++i) post_key(window_.hwnd(), VK_DOWN);
  post_key(window_.hwnd(), VK_RETURN);
  return wait_until([&] { return !window_.exists() || !window_.visible(); }, timeout_ms);
}

bool PopupMenu::dismiss(DWORD timeout_ms) const {
  if (!window_) return false;
  post_key(window_.hwnd(), VK_ESCAPE);
  return wait_until([&] { return !window_.exists() || !window_.visible(); }, timeout_ms);
}

// --- finding top-level windows ---------------------------------------------------------------

std::vector<Window> top_level_windows(DWORD process_id) {
  struct Search {
    DWORD process_id;
    std::vector<Window> found;
  } search{process_id, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        // A process id of 0 matches windows of every process; hidden windows are never included.
        if (IsWindowVisible(hwnd) && (s.process_id == 0 || process_of(hwnd) == s.process_id)) {
          s.found.emplace_back(hwnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

namespace {

// Waits for a visible top-level window of the process that matches.
std::optional<Window> find_top_level(DWORD process_id, DWORD timeout_ms,
                                     const std::function<bool(const Window&)>& matches) {
  std::optional<Window> found;
  wait_until(
      [&] {
        for (const Window& window : top_level_windows(process_id)) {
          // The first match in EnumWindows order wins; nullopt means nothing matched before the
          // timeout.
          if (matches(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  return found;
}

}  // namespace

std::optional<Window> find_window(std::string_view caption, DWORD process_id, DWORD timeout_ms) {
  return find_top_level(process_id, timeout_ms, [&](const Window& w) { return w.caption() == caption; });
}

std::optional<MessageBoxWindow> find_message_box(DWORD process_id, DWORD timeout_ms) {
  const auto box =
      find_top_level(process_id, timeout_ms, [](const Window& w) { return w.class_name() == "#32770"; });
  if (!box) return std::nullopt;
  return MessageBoxWindow(box->hwnd());
}

std::optional<PopupMenu> find_popup_menu(DWORD process_id, DWORD timeout_ms) {
  const auto menu =
      find_top_level(process_id, timeout_ms, [](const Window& w) { return w.class_name() == "#32768"; });
  if (!menu) return std::nullopt;
  return PopupMenu(menu->hwnd());
}

// --- App -------------------------------------------------------------------------------------

struct App::Folder {
  // Shared by an App and the Apps start_again makes from it, so a temporary folder is deleted only
  // when the last of them goes. Only folders made by start (owned) are ever deleted.
  std::string path;
  bool owned = false;
  ~Folder() {
    if (owned) remove_tree(path);
  }
};

App App::start(std::string_view program, std::string_view arguments) {
  return start(Launch{.program = std::string(program), .arguments = std::string(arguments)});
}

App App::start(const Launch& launch) {
  App app;
  const std::string source = windows_path(launch.program);
  app.folder_ = std::make_shared<Folder>();
  // The copy is made with CopyFileW's fail-if-exists flag. The program and launch.files share the
  // new folder, and each early return leaves the App without a process.
  if (launch.fresh_program_folder) {
    const auto folder = make_temp_folder();
    if (!folder) {
      ADD_FAILURE() << "cannot create a temporary program folder under " << utf8(temp_root());
      return app;
    }
    app.folder_->path = *folder;
    app.folder_->owned = true;
    app.program_path_ = *folder + "\\" + file_name_of(source);
    if (!CopyFileW(to_wide(source).c_str(), to_wide(app.program_path_).c_str(), TRUE)) {
      ADD_FAILURE() << "cannot copy " << utf8(source) << " to " << utf8(app.program_path_) << " (error "
                    << GetLastError() << ")";
      return app;
    }
    for (const auto& [name, bytes] : launch.files) {
      if (!write_file(*folder + "\\" + name, bytes)) {
        ADD_FAILURE() << "cannot write " << utf8(name) << " into the program folder";
        return app;
      }
    }
  } else {
    app.program_path_ = source;
    const size_t slash = source.find_last_of('\\');
    // Without a fresh folder, the program's own folder is used, or "." when the path has no
    // backslash.
    app.folder_->path = slash == std::string::npos ? std::string(".") : source.substr(0, slash);
  }

  // The program path is quoted so spaces in it survive. The narrow arguments follow, then the wide
  // ones.
  std::wstring command_line = L"\"" + to_wide(app.program_path_) + L"\"";
  if (!launch.arguments.empty()) command_line += L" " + to_wide(launch.arguments);
  if (!launch.wide_arguments.empty()) command_line += L" " + launch.wide_arguments;
  const std::wstring working_folder =
      to_wide(launch.working_folder.empty() ? app.folder_->path : windows_path(launch.working_folder));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::optional<FileSizeLimit> limit;
  // A file_size_limit of 0 means no limit. The limit object exists only across CreateProcessW and
  // is reset before the result is checked.
  if (launch.file_size_limit != 0 && !limit.emplace(launch.file_size_limit).ok()) {
    ADD_FAILURE() << "cannot limit the size of the program's files";
    return app;
  }
  // Started suspended, so the process is in the job before it runs any code. Handles are not
  // inherited.
  const BOOL created = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                      working_folder.c_str(), &startup, &process);
  limit.reset();
  if (!created) {
    ADD_FAILURE() << "cannot start " << utf8(to_gbk(command_line)) << " (error " << GetLastError() << ")";
    return app;
  }
  if (HANDLE job = kill_on_exit_job()) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  app.process_ = process.hProcess;
  app.process_id_ = process.dwProcessId;
  return app;
}

// Reuses the program path, not a new copy, and shares the folder, so the second run sees what the
// first left there.
App App::start_again(std::string_view arguments) const {
  App app = start(Launch{.program = program_path_, .arguments = std::string(arguments), .fresh_program_folder = false});
  app.folder_ = folder_;
  return app;
}

// The moved-from App is left without a process, so its destructor neither ends the program nor
// closes the handle.
App::App(App&& other) noexcept
    : folder_(std::move(other.folder_)),
      program_path_(std::move(other.program_path_)),
      process_(std::exchange(other.process_, nullptr)),
      process_id_(std::exchange(other.process_id_, 0)) {}

App& App::operator=(App&& other) noexcept {
  if (this != &other) {
    close_handles();
    folder_ = std::move(other.folder_);
    program_path_ = std::move(other.program_path_);
    process_ = std::exchange(other.process_, nullptr);
    process_id_ = std::exchange(other.process_id_, 0);
  }
  return *this;
}

App::~App() { close_handles(); }

// Destroying or reassigning an App ends its program if still running and drops its share of the
// folder.
void App::close_handles() {
  if (process_ != nullptr) {
    terminate();
    CloseHandle(process_);
    process_ = nullptr;
  }
  folder_.reset();
}

const std::string& App::program_folder() const {
  // An App without a folder, such as a moved-from one, gives a reference to an empty string.
  static const std::string none;
  return folder_ ? folder_->path : none;
}

const std::string& App::program_path() const { return program_path_; }

std::string App::path_in_folder(std::string_view name) const { return program_folder() + "\\" + std::string(name); }

// A zero wait returns WAIT_TIMEOUT while the process handle is not yet signalled, that is, while
// the program still runs.
bool App::running() const { return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> App::wait_exit(DWORD timeout_ms) const {
  // nullopt when there is no process or it is still running at the timeout.
  if (process_ == nullptr || !wait_until([&] { return !running(); }, timeout_ms)) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

void App::terminate() const {
  if (running()) {
    // Exit code 1. The wait of up to ten seconds lets the process actually end, so files it held
    // can be removed after.
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
  }
}

std::optional<Window> App::find_window(std::string_view caption, DWORD timeout_ms) const {
  if (process_ == nullptr) return std::nullopt;
  return e2e::find_window(caption, process_id_, timeout_ms);
}

// On timeout, records a failure listing the program's visible top-level windows and returns an
// empty Window.
Window App::window(std::string_view caption, DWORD timeout_ms) const {
  if (process_ == nullptr) return {};
  if (auto found = find_window(caption, timeout_ms)) return *found;
  ADD_FAILURE() << "no window \"" << utf8(caption) << "\" within " << timeout_ms << " ms"
                << (running() ? "" : " (the program has ended)") << "; its windows:\n"
                << describe_windows(windows());
  return {};
}

std::optional<MessageBoxWindow> App::find_message_box(DWORD timeout_ms) const {
  if (process_ == nullptr) return std::nullopt;
  return e2e::find_message_box(process_id_, timeout_ms);
}

MessageBoxWindow App::message_box(DWORD timeout_ms) const {
  if (process_ == nullptr) return {};
  if (auto found = find_message_box(timeout_ms)) return *found;
  ADD_FAILURE() << "no message box within " << timeout_ms << " ms"
                << (running() ? "" : " (the program has ended)") << "; its windows:\n"
                << describe_windows(windows());
  return {};
}

PopupMenu App::popup_menu(DWORD timeout_ms) const {
  if (process_ == nullptr) return {};
  if (auto found = find_popup_menu(process_id_, timeout_ms)) return *found;
  ADD_FAILURE() << "no popup menu within " << timeout_ms << " ms"
                << (running() ? "" : " (the program has ended)") << "; its windows:\n"
                << describe_windows(windows());
  return {};
}

std::vector<Window> App::windows() const {
  return process_ == nullptr ? std::vector<Window>{} : top_level_windows(process_id_);
}

// --- files -----------------------------------------------------------------------------------

std::optional<std::string> read_file(std::string_view path) {
  // The share flags allow reading a file the program still holds open for writing or deletion.
  HANDLE file = CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return bytes;
}

bool write_file(std::string_view path, std::string_view bytes) {
  // CREATE_ALWAYS replaces any existing file, so the file holds exactly these bytes.
  HANDLE file = CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD written = 0;
    // Written in chunks of at most 1 MiB, since WriteFile takes a DWORD count. A write of zero
    // bytes counts as failure, so the loop cannot spin.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written > 0;
    done += written;
  }
  // A failed close also makes the result false.
  return CloseHandle(file) && ok;
}

bool file_exists(std::string_view path) {
  return GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool delete_file(std::string_view path) {
  const std::wstring wide = to_wide(path);
  // Read-only is cleared first because DeleteFileW refuses read-only files.
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(wide.c_str()) != 0;
}

TempFolder::TempFolder() {
  const auto folder = make_temp_folder();
  // On failure path_ stays empty, a test failure is recorded, and the destructor deletes nothing.
  if (!folder) {
    ADD_FAILURE() << "cannot create a temporary folder under " << utf8(temp_root());
    return;
  }
  path_ = *folder;
}

TempFolder::~TempFolder() {
  if (!path_.empty()) remove_tree(path_);
}

// --- registry --------------------------------------------------------------------------------

namespace registry {
namespace {

std::optional<std::pair<DWORD, std::vector<BYTE>>> read_value(std::string_view key, std::string_view name) {
  RegistryKey opened;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, KEY_QUERY_VALUE, &opened.handle) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring value_name = to_wide(name);
  DWORD type = 0;
  DWORD size = 0;
  // The first query only measures the value; the second fills a buffer of that size, and size then
  // holds the bytes actually written.
  if (RegQueryValueExW(opened.handle, value_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<BYTE> data(size);
  if (RegQueryValueExW(opened.handle, value_name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size);
  return std::make_pair(type, std::move(data));
}

bool write_value(std::string_view key, std::string_view name, DWORD type, const void* data, DWORD size) {
  RegistryKey created;
  // RegCreateKeyExW opens the key under HKEY_CURRENT_USER, creating it and any missing parent
  // keys.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &created.handle, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExW(created.handle, to_wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
         ERROR_SUCCESS;
}

}  // namespace

std::optional<std::string> read_string(std::string_view key, std::string_view name) {
  const auto value = read_value(key, name);
  if (!value || (value->first != REG_SZ && value->first != REG_EXPAND_SZ)) return std::nullopt;
  // Stored strings usually include their terminating null, and trailing nulls are stripped. An
  // REG_EXPAND_SZ value comes back unexpanded.
  std::wstring text(reinterpret_cast<const wchar_t*>(value->second.data()), value->second.size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return to_gbk(text);
}

std::optional<DWORD> read_dword(std::string_view key, std::string_view name) {
  const auto value = read_value(key, name);
  // Only a REG_DWORD of exactly four bytes is accepted; anything else gives nullopt.
  if (!value || value->first != REG_DWORD || value->second.size() != sizeof(DWORD)) return std::nullopt;
  DWORD number = 0;
  std::memcpy(&number, value->second.data(), sizeof number);
  return number;
}

bool write_string(std::string_view key, std::string_view name, std::string_view value) {
  const std::wstring text = to_wide(value);
  // The size in bytes includes the terminating null character.
  return write_value(key, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

bool write_dword(std::string_view key, std::string_view name, DWORD value) {
  return write_value(key, name, REG_DWORD, &value, sizeof value);
}

bool delete_value(std::string_view key, std::string_view name) {
  RegistryKey opened;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, KEY_SET_VALUE, &opened.handle) != ERROR_SUCCESS) {
    return false;
  }
  return RegDeleteValueW(opened.handle, to_wide(name).c_str()) == ERROR_SUCCESS;
}

bool delete_key(std::string_view key) {
  const std::wstring wide = to_wide(key);
  // The results of both deletions are ignored. Success is judged by whether the key can still be
  // opened, so deleting a missing key reports true.
  RegDeleteTreeW(HKEY_CURRENT_USER, wide.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, wide.c_str());
  return !key_exists(key);
}

bool key_exists(std::string_view key) {
  RegistryKey opened;
  return RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(key).c_str(), 0, KEY_READ, &opened.handle) == ERROR_SUCCESS;
}

}  // namespace registry
}  // namespace e2e
