// File types of the current user, under HKEY_CURRENT_USER\Software\Classes.
#pragma once

#include "platform/file_types.h"

namespace quillet::platform::win32 {

// Each extension's key names the type; the type's key holds the command that opens a file with
// the running program: "program" "%1".
class Win32FileTypes final : public FileTypes {
public:
  bool associate(const FileType& type) override;
  bool dissociate(const FileType& type) override;
};

}  // namespace quillet::platform::win32
