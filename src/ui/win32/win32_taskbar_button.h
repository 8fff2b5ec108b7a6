// A window's task bar button over ITaskbarList3. The list object is made on the window's thread
// the first time there is something to show, once the window (and so its button) exists; where
// the system has none, the button shows nothing and nothing else changes.
#pragma once

#include "platform/win32/com.h"
#include "ui/taskbar_button.h"
#include "ui/win32/ui_thread.h"

#include <windows.h>
#include <shobjidl.h>

namespace quillet::ui::win32 {

class Win32TaskbarButton final : public TaskbarButton {
public:
  Win32TaskbarButton(const UiThread& ui, HWND window) : ui_(ui), window_(window) {}
  void show(TaskbarShown shown, std::uint64_t sequence) override;

private:
  // On the window's thread.
  void apply(TaskbarShown shown);
  [[nodiscard]] ITaskbarList3* list();

  const UiThread& ui_;
  HWND window_;
  platform::win32::ComPtr<ITaskbarList3> list_;
  bool list_tried_ = false;
  std::uint64_t applied_ = 0;  // the sequence of what shows now
};

}  // namespace quillet::ui::win32
