// Folders of a Linux user, converted from UTF-8 to GBK paths.
#pragma once

#include "platform/shell.h"

namespace quillet::platform {

class LinuxFolders final : public Folders {
public:
  // The folder of /proc/self/exe.
  std::string program_folder() override;
  // The name of /proc/self/exe.
  std::string program_file_name() override;
  // $TMPDIR, else /tmp, with a trailing "/".
  std::string temporary_folder() override;
  // $XDG_DESKTOP_DIR, else $HOME/Desktop when that folder exists.
  std::string desktop_folder() override;
};

}  // namespace quillet::platform
