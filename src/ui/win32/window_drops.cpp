// Where the files and text dropped on a window go: the shell's WM_DROPFILES and the OLE drop
// target both end here.
#include "ui/win32/win32_window.h"

#include "ui/win32/drop_target.h"
#include "ui/win32/win32_toolkit.h"

#include <shellapi.h>

namespace quillet::ui::win32 {

void Win32Window::on_drop_files(const Control* target, DropFilesHandler handler) {
  toolkit_.ui().run([&] {
    drop_handlers_.emplace_back(target, std::move(handler));
    accept_drops();
  });
}

void Win32Window::on_drop_text(DropTextHandler handler) {
  toolkit_.ui().run([&] {
    drop_text_handler_ = std::move(handler);
    accept_drops();
  });
}

void Win32Window::accept_drops() {
  DragAcceptFiles(hwnd_, TRUE);
  if (!drop_target_) {
    drop_target_ = new DropTarget(*this);
    if (RegisterDragDrop(hwnd_, drop_target_) != S_OK) {
      drop_target_->Release();
      drop_target_ = nullptr;
    }
  }
}

void Win32Window::drop_files(const std::vector<std::string>& paths, POINT at) {
  // A visible group box registered as a target takes the drops that land inside it.
  const DropFilesHandler* chosen = nullptr;
  for (const auto& [target, handler] : drop_handlers_) {
    if (target == nullptr) {
      if (!chosen) chosen = &handler;
      continue;
    }
    const auto* box = static_cast<const Win32Control*>(target);
    if (!IsWindowVisible(box->hwnd())) continue;
    RECT r{};
    GetWindowRect(box->hwnd(), &r);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    if (PtInRect(&r, at)) {
      chosen = &handler;
      break;
    }
  }
  if (chosen && *chosen) (*chosen)(paths);
}

void Win32Window::drop_text(const std::string& text) {
  if (drop_text_handler_) drop_text_handler_(text);
}

}  // namespace quillet::ui::win32
