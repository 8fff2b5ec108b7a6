/*
 * Shows a message box and maps its result: only OK gives ok, while Cancel, closing the box or a
 * failed call give cancel.
 */
#include "platform/win32/win32_message_boxes.h"

#include "platform/win32/wide.h"

#include <windows.h>

namespace quillet::platform::win32 {

Answer Win32MessageBoxes::show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) {
  // MB_SETFOREGROUND brings the box to the front, as it has no owner window.
  const UINT type = static_cast<UINT>(icon) | (buttons == Buttons::ok_cancel ? MB_OKCANCEL : MB_OK) | MB_SETFOREGROUND;
  const int result = MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(caption).c_str(), type);
  return result == IDOK ? Answer::ok : Answer::cancel;
}

}  // namespace quillet::platform::win32
