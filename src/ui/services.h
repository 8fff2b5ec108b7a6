// Everything the program's logic needs from the system, handed in once at start and passed to
// every page.
#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "ui/file_dialogs.h"
#include "platform/file_types.h"
#include "platform/files.h"
#include "ui/jobs.h"
#include "platform/machine.h"
#include "ui/message_boxes.h"
#include "platform/secrets.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "ui/widgets.h"

namespace quillet::ui {

struct Services {
  platform::FileSystem& files;
  platform::SettingsStore& settings;
  MessageBoxes& boxes;
  FileDialogs& dialogs;
  platform::Shell& shell;
  platform::Folders& folders;
  platform::MachineFacts& machine;
  platform::InstanceLock& instance_lock;
  platform::Clipboard& clipboard;
  platform::Clock& clock;
  platform::Secrets& secrets;
  ui::Toolkit& toolkit;
  ui::JobLauncher& jobs;
  platform::FileTypes& file_types;
};

}  // namespace quillet::ui
