/*
 * Builds the backend's windows and task bar buttons and counts open windows so the message loop
 * knows when to stop. The constructor sets up OLE, the common control classes and the window
 * classes before any window is made; the destructor ends OLE. Monitor work areas are gathered on
 * the user-interface thread through ui_. Each destroyed window lowers the count, and the last one
 * posts a quit only while run_message_loop is running.
 */
#include "ui/win32/win32_toolkit.h"

#include "ui/win32/win32_message_boxes.h"
#include "ui/win32/win32_taskbar_button.h"
#include "ui/win32/win32_window.h"

#include <commctrl.h>
#include <ole2.h>

namespace quillet::ui::win32 {
namespace {

// One message-box object for the program, made on first use and shared by every toolkit built with
// the default constructor.
ui::MessageBoxes& standard_boxes() {
  static ui::win32::Win32MessageBoxes boxes;
  return boxes;
}

}  // namespace

// edges_ is declared before ui_ in the class, so it is built first and can be handed to ui_ here.
Win32Toolkit::Win32Toolkit(ui::MessageBoxes& boxes) : edges_(boxes), ui_(edges_) {
  // Drag and drop between programs needs OLE on the window thread.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  register_window_classes();
}

Win32Toolkit::Win32Toolkit() : Win32Toolkit(standard_boxes()) {}

Win32Toolkit::~Win32Toolkit() { OleUninitialize(); }

std::unique_ptr<Window> Win32Toolkit::create_window(const WindowSpec& args) {
  return std::make_unique<Win32Window>(*this, args);
}

std::vector<Rect> Win32Toolkit::monitors() const {
  std::vector<Rect> areas;
  // The callback gets a pointer to areas through its LPARAM and appends each monitor's work area
  // (the screen less its task bars) as left, top, width and height.
  ui_.run([&] {
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
          MONITORINFO info{};
          info.cbSize = sizeof info;
          if (GetMonitorInfoW(monitor, &info)) {
            const RECT& r = info.rcWork;
            reinterpret_cast<std::vector<Rect>*>(found)->push_back(
                {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                 static_cast<int>(r.bottom - r.top)});
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
  });
  return areas;
}

std::unique_ptr<TaskbarButton> Win32Toolkit::taskbar_button(Window& window) {
  // Every window of this toolkit is a Win32Window.
  return std::make_unique<Win32TaskbarButton>(ui_, static_cast<Win32Window&>(window).hwnd());
}

void Win32Toolkit::window_destroyed() {
  // The count goes down whether or not a loop runs; a quit is posted only while run_message_loop
  // runs, so windows destroyed before it starts cannot end it early.
  if (--open_windows_ <= 0 && loop_running_) PostQuitMessage(0);
}

}  // namespace quillet::ui::win32
