#include "ui/win32/win32_taskbar_button.h"

namespace quillet::ui::win32 {

void Win32TaskbarButton::show(TaskbarShown shown, std::uint64_t sequence) {
  // Calls from several threads may reach the window's thread out of their order.
  ui_.run([&] {
    if (sequence <= applied_) return;
    applied_ = sequence;
    apply(shown);
  });
}

void Win32TaskbarButton::apply(TaskbarShown shown) {
  ITaskbarList3* taskbar = list();
  if (!taskbar) return;
  switch (shown.state) {
    case TaskbarState::none: taskbar->SetProgressState(window_, TBPF_NOPROGRESS); break;
    case TaskbarState::normal:
    case TaskbarState::error:
      // The value first: it turns a button without progress to the normal state by itself.
      taskbar->SetProgressValue(window_, static_cast<ULONGLONG>(shown.percent), 100);
      taskbar->SetProgressState(window_, shown.state == TaskbarState::error ? TBPF_ERROR : TBPF_NORMAL);
      break;
  }
}

ITaskbarList3* Win32TaskbarButton::list() {
  if (!list_tried_) {
    list_tried_ = true;
    platform::win32::ComPtr<ITaskbarList3> made;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                   made.put_void())) &&
        SUCCEEDED(made->HrInit())) {
      list_ = std::move(made);
    }
  }
  return list_.get();
}

}  // namespace quillet::ui::win32
