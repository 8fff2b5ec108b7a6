#include "ui/win32/focus_marks.h"

#include "ui/dpi_scale.h"
#include "ui/win32/dpi.h"

#include <commctrl.h>

#include <algorithm>

namespace quillet::ui::win32 {
namespace {

enum SubclassId : UINT_PTR { frame_id = 11, watch_id = 12 };

// The width of a check box's or option button's box with a pixel to spare, at 96 dots per inch;
// the system draws it 13 pixels wide there and the text a few pixels further right.
constexpr int box_glyph_width = 14;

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

// A box captioned by a label paints only its box: the rest of it, where the system would draw the
// box's own (hidden) text and a focus frame round it, is background. That frame begins left of the
// label, where it showed as a thin bar; the label shows the focus instead.
void paint_box_alone(HWND box) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(box, &paint);
  RECT client{};
  GetClientRect(box, &client);
  const LONG glyph_right = std::min(client.right, static_cast<LONG>(scale(box_glyph_width, dpi_of(box))));
  RECT rest = client;
  rest.left = glyph_right;
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(box), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box)));
  if (brush) FillRect(dc, &rest, brush);
  IntersectClipRect(dc, client.left, client.top, glyph_right, client.bottom);
  DefSubclassProc(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  EndPaint(box, &paint);
}

// Messages on which the system draws a box at once, outside WM_PAINT (its focus frame too): the box
// is painted over again after them.
bool draws_at_once(UINT message) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case WM_UPDATEUISTATE: return true;
    default: return false;
  }
}

LRESULT CALLBACK watch_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  const HWND label = reinterpret_cast<HWND>(data);
  const bool box = label != hwnd;
  if (box && message == WM_PAINT) {
    paint_box_alone(hwnd);
    return 0;
  }
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(label, nullptr, TRUE);
  if (box && draws_at_once(message)) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  return result;
}

}  // namespace

void show_focus_of(HWND owner, HWND label) {
  SetWindowSubclass(label, frame_subclass, frame_id, reinterpret_cast<DWORD_PTR>(owner));
  SetWindowSubclass(owner, watch_subclass, watch_id, reinterpret_cast<DWORD_PTR>(label));
}

}  // namespace quillet::ui::win32
