/*
 * Sends real input with SendInput and reads the state of a window's GUI thread. Mouse and key
 * events go to whichever window is in front, so click first calls bring_to_front; press and type
 * do not, so callers bring the window forward themselves. key_input builds one keyboard event per
 * key, with both the virtual key and its scan code.
 */
#include "real_input.h"

#include <vector>

namespace e2e::input {
namespace {

// These keys also exist on the numeric keypad. Without the extended flag, the separate navigation
// keys can be read as their keypad twins.
bool extended(WORD key) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_APPS: return true;
    default: return false;
  }
}

INPUT key_input(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

}  // namespace

HWND focus_of(const Window& window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // Gives nullptr when GetGUIThreadInfo fails, such as when the window is gone. hwndFocus is
  // itself null when no control in that thread has the focus.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window.hwnd(), nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool bring_to_front(const Window& window) {
  SetForegroundWindow(window.hwnd());
  return wait_until([&] { return GetForegroundWindow() == window.hwnd(); });
}

void click(const Window& window, const Control& control) {
  // The result of bring_to_front is ignored, so the click is sent even when the window did not
  // reach the front.
  bring_to_front(window);
  const RECT r = control.rect();
  // The middle of the control in screen coordinates: a rect spanning x 100 to 200 gives x 150. The
  // mouse events carry no position and act where the cursor stands.
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  INPUT input[2] = {};
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

void press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) inputs.push_back(key_input(key, false));
  // Walks backwards from the end, so press({VK_CONTROL, VK_TAB}) sends Ctrl down, Tab down, Tab
  // up, then Ctrl up.
  for (auto it = keys.end(); it != keys.begin();) inputs.push_back(key_input(*--it, true));
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void type(std::wstring_view text) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : text) {
    for (const bool up : {false, true}) {
      INPUT input = {};
      input.type = INPUT_KEYBOARD;
      // With KEYEVENTF_UNICODE the UTF-16 unit goes in wScan and wVk stays 0. A character outside
      // the BMP is sent as two surrogate units, each with its own down and up.
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(input);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool answers(const Window& window) {
  DWORD_PTR result = 0;
  // WM_NULL does nothing. SMTO_ABORTIFHUNG returns at once for a thread the system deems hung;
  // otherwise the call waits up to 3000 ms for an answer.
  return SendMessageTimeoutW(window.hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &result) != 0;
}

}  // namespace e2e::input
