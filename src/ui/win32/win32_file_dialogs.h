// GetOpenFileNameW and GetSaveFileNameW, owned by the calling thread's active window.
#pragma once

#include "ui/file_dialogs.h"

namespace quillet::ui::win32 {

class Win32FileDialogs final : public FileDialogs {
public:
  std::vector<std::string> show(const FileDialogRequest& request) override;
};

}  // namespace quillet::ui::win32
