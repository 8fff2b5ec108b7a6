// The toolkit of the Win32 backend: makes windows, owns the shared theme, the user-interface
// thread's dispatcher and the edge guard, and runs the message loop.
#pragma once

#include "ui/message_boxes.h"
#include "ui/widgets.h"
#include "ui/win32/edge_guard.h"
#include "ui/win32/ui_thread.h"
#include "ui/win32/win32_theme.h"

#include <windows.h>

namespace quillet::ui::win32 {

class Win32Toolkit final : public Toolkit {
public:
  // A failure stopped where the system calls into the program is told in one of these boxes.
  explicit Win32Toolkit(ui::MessageBoxes& boxes);
  // ... in a standard message box.
  Win32Toolkit();
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  std::unique_ptr<Window> create_window(const WindowSpec& args) override;
  std::vector<Rect> monitors() const override;
  void run_together(const std::function<void()>& work) override { ui_.run(work); }
  std::unique_ptr<TaskbarButton> taskbar_button(Window& window) override;

  // Runs until a window is destroyed while no other window of the program is open;
  // returns at once when none is open.
  int run_message_loop();
  // Handles messages until the window is gone (a modal window's loop); a quit request met on the
  // way is passed on to the outer loop.
  void run_until_closed(HWND window);

  [[nodiscard]] const UiThread& ui() const { return ui_; }
  [[nodiscard]] const Theme& theme() const { return theme_; }
  void window_opened() { ++open_windows_; }
  void window_destroyed();

private:
  EdgeGuard edges_;
  UiThread ui_;
  Theme theme_;
  int open_windows_ = 0;
  bool loop_running_ = false;
};

}  // namespace quillet::ui::win32
