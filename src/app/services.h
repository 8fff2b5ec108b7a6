// Everything the program's logic needs from the system, handed in once at start.
#pragma once

#include "app/jobs.h"
#include "crypto/key_texts.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/message_boxes.h"
#include "platform/secrets.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/widgets.h"

namespace quillet::app {

struct Services {
  platform::FileSystem& files;
  platform::SettingsStore& settings;
  platform::MessageBoxes& boxes;
  platform::FileDialogs& dialogs;
  platform::Shell& shell;
  platform::Folders& folders;
  platform::MachineFacts& machine;
  platform::InstanceLock& instance_lock;
  platform::Clipboard& clipboard;
  platform::Clock& clock;
  platform::Secrets& secrets;
  ui::Toolkit& toolkit;
  JobLauncher& jobs;
};

// The built-in key texts, each replaceable by a well-formed value of the same name in the settings.
[[nodiscard]] crypto::KeyTexts key_texts_from(platform::SettingsStore& settings);

}  // namespace quillet::app
