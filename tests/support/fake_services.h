// Every service faked except the file system: a page's tests run on the fake widgets over real
// files in a temporary folder ("program", "temp" and "desktop" inside it).
#pragma once

#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_dialogs.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_secrets.h"
#include "platform/fake/fake_settings_store.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_widgets.h"
#include "platform/linux/linux_file_system.h"
#include "platform/services.h"
#include "support/temp_folder.h"

#include <filesystem>

namespace quillet::test_support {

struct FakeServices {
  FakeServices() {
    std::filesystem::create_directories(root / "program");
    std::filesystem::create_directories(root / "temp");
    std::filesystem::create_directories(root / "desktop");
  }

  TempFolder folder{"quillet-services"};
  const std::filesystem::path& root = folder.root();
  platform::LinuxFileSystem files;
  platform::FakeSettingsStore settings;
  platform::FakeMessageBoxes boxes;
  platform::FakeFileDialogs dialogs;
  platform::FakeShell shell;
  platform::FakeFolders folders{(root / "program").string(), (root / "temp").string() + "/",
                                (root / "desktop").string()};
  platform::FakeMachineFacts machine;
  platform::FakeInstanceLock lock;
  platform::FakeClipboard clipboard;
  platform::FakeClock clock;
  platform::FakeSecrets secrets;
  ui::FakeToolkit toolkit;
  ui::InlineJobLauncher jobs;
  platform::Services services{files, settings, boxes, dialogs, shell, folders, machine,
                              lock,  clipboard, clock, secrets, toolkit, jobs};
};

}  // namespace quillet::test_support
