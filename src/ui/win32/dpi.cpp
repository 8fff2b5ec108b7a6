/*
 * Finds a window's dots per inch and its frame size at that resolution. The per-window Windows 10
 * functions are looked up at run time. When one of them is missing or fails, the code falls back
 * to the system value, then to the screen's device caps, and finally to the default.
 */
#include "ui/win32/dpi.h"

namespace quillet::ui::win32 {
namespace {

// Functions of Windows 10 that Windows 7 lacks: looked up in user32 when first needed.
template <typename Function>
Function user32_function(const char* name) {
  // GetModuleHandleW takes no reference, so nothing has to be freed afterwards.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using DpiForWindow = UINT(WINAPI*)(HWND);
using DpiForSystem = UINT(WINAPI*)();
using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

int screen_dpi() {
  // Because the variable is static, the lookup runs once, on the first call.
  static const DpiForSystem for_system = user32_function<DpiForSystem>("GetDpiForSystem");
  if (for_system) {
    // A result of zero falls through to the device-context query.
    if (const UINT dpi = for_system()) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  // USER_DEFAULT_SCREEN_DPI is 96.
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

int dpi_of(HWND hwnd) {
  static const DpiForWindow for_window = user32_function<DpiForWindow>("GetDpiForWindow");
  if (hwnd && for_window) {
    if (const UINT dpi = for_window(hwnd)) return static_cast<int>(dpi);
  }
  return screen_dpi();
}

void adjust_window_rect(RECT& r, DWORD style, DWORD ex_style, int dpi) {
  static const AdjustForDpi for_dpi = user32_function<AdjustForDpi>("AdjustWindowRectExForDpi");
  // When the function is missing or fails, AdjustWindowRectEx sizes the frame for the system
  // resolution and ignores dpi.
  if (for_dpi && for_dpi(&r, style, FALSE, ex_style, static_cast<UINT>(dpi))) return;
  AdjustWindowRectEx(&r, style, FALSE, ex_style);
}

}  // namespace quillet::ui::win32
