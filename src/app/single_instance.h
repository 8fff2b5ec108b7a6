// At most one running instance of the program.
#pragma once

#include "platform/files.h"
#include "ui/message_boxes.h"
#include "platform/shell.h"

#include <memory>

namespace quillet::app {

inline constexpr std::string_view instance_marker_name = "quillet.tmp";
inline constexpr std::string_view another_instance_message =
    "本程序的其他窗口已经在运行，为防止加解密过程中出错，此进程将关闭！";

// The marker file in the temporary folder, held open (and so undeletable) while this instance runs.
// A named lock beside it makes the test and the taking one step, so two instances started at
// the same instant cannot both run. A marker left behind by an instance that ended abnormally is
// deleted and taken over.
class SingleInstance {
public:
  SingleInstance(platform::FileSystem& files, platform::Folders& folders, platform::InstanceLock& lock,
                 ui::MessageBoxes& boxes);
  // False (after telling the user) when another instance is running.
  [[nodiscard]] bool claim();

private:
  platform::FileSystem& files_;
  platform::Folders& folders_;
  platform::InstanceLock& lock_;
  ui::MessageBoxes& boxes_;
  std::unique_ptr<platform::File> marker_;
};

}  // namespace quillet::app
