#include "ui/win32/focus_marks.h"

#include <commctrl.h>

namespace quillet::ui::win32 {
namespace {

enum SubclassId : UINT_PTR { frame_id = 11, watch_id = 12 };

// The label paints itself whole (text on its background brush), then the frame goes over it.
LRESULT CALLBACK frame_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if (message == WM_PAINT && GetFocus() == reinterpret_cast<HWND>(data)) {
    HDC dc = GetDC(hwnd);
    RECT r{};
    GetClientRect(hwnd, &r);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    DrawFocusRect(dc, &r);
    ReleaseDC(hwnd, dc);
  }
  return result;
}

// A box captioned by a label draws no focus frame of its own: the frame would go round the box's
// hidden text, whose left edge shows beside the label.
LRESULT CALLBACK watch_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if (message == WM_QUERYUISTATE && reinterpret_cast<HWND>(data) != hwnd) result |= UISF_HIDEFOCUS;
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(reinterpret_cast<HWND>(data), nullptr, TRUE);
  return result;
}

}  // namespace

void show_focus_of(HWND owner, HWND label) {
  SetWindowSubclass(label, frame_subclass, frame_id, reinterpret_cast<DWORD_PTR>(owner));
  SetWindowSubclass(owner, watch_subclass, watch_id, reinterpret_cast<DWORD_PTR>(label));
}

}  // namespace quillet::ui::win32
