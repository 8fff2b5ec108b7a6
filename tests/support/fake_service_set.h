// Every service faked except the file system, over program, temporary and desktop folders that
// the user of the set provides. Tests take FakeServices, which makes those folders; a benchmark
// brings its own.
#pragma once

#include "support/fake_clipboard.h"
#include "support/fake_clock.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_file_types.h"
#include "support/fake_message_boxes.h"
#include "support/fake_secrets.h"
#include "support/fake_settings_store.h"
#include "support/fake_shell.h"
#include "support/fake_widgets.h"
#include "platform/linux/linux_file_system.h"
#include "ui/services.h"

#include <utility>

namespace quillet::test_support {

struct FakeServiceSet {
  explicit FakeServiceSet(platform::FakeFolders folders_given) : folders(std::move(folders_given)) {}
  FakeServiceSet(const FakeServiceSet&) = delete;
  FakeServiceSet& operator=(const FakeServiceSet&) = delete;

  platform::LinuxFileSystem files;
  platform::FakeSettingsStore settings;
  ui::FakeMessageBoxes boxes;
  ui::FakeFileDialogs dialogs;
  platform::FakeShell shell;
  platform::FakeFolders folders;
  platform::FakeMachineFacts machine;
  platform::FakeInstanceLock lock;
  platform::FakeClipboard clipboard;
  platform::FakeClock clock;
  platform::FakeSecrets secrets;
  ui::FakeToolkit toolkit;
  ui::InlineJobLauncher jobs;
  platform::FakeFileTypes file_types;

  // The services a test brings itself in place of the fakes; the others stay the fakes above.
  struct Replacements {
    platform::FileSystem* files = nullptr;
    ui::MessageBoxes* boxes = nullptr;
    platform::Clock* clock = nullptr;
    platform::Secrets* secrets = nullptr;
    ui::JobLauncher* jobs = nullptr;
  };
  [[nodiscard]] ui::Services with(const Replacements& r) {
    return {r.files ? *r.files : files,
            settings,
            r.boxes ? *r.boxes : boxes,
            dialogs,
            shell,
            folders,
            machine,
            lock,
            clipboard,
            r.clock ? *r.clock : clock,
            r.secrets ? *r.secrets : secrets,
            toolkit,
            r.jobs ? *r.jobs : jobs,
            file_types};
  }

  ui::Services services = with({});
};

}  // namespace quillet::test_support
