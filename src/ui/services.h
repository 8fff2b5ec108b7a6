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

namespace quillet::platform {

struct Services {
  FileSystem& files;
  SettingsStore& settings;
  MessageBoxes& boxes;
  FileDialogs& dialogs;
  Shell& shell;
  Folders& folders;
  MachineFacts& machine;
  InstanceLock& instance_lock;
  Clipboard& clipboard;
  Clock& clock;
  Secrets& secrets;
  ui::Toolkit& toolkit;
  ui::JobLauncher& jobs;
  FileTypes& file_types;
};

}  // namespace quillet::platform
