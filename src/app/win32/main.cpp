// Process entry of ravel.exe.
#include "app/startup.h"
#include "platform/output_file.h"
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_clock.h"
#include "ui/win32/win32_file_dialogs.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_file_types.h"
#include "platform/win32/win32_machine_facts.h"
#include "ui/win32/win32_message_boxes.h"
#include "platform/win32/win32_secrets.h"
#include "platform/win32/win32_shell.h"
#include "ui/win32/win32_widgets.h"

#include <windows.h>

namespace {

// Libraries are loaded only from the system folder, never from the program's or the current folder.
void restrict_library_search() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set_default) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  SetDllDirectoryW(L"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  restrict_library_search();
  using namespace quillet;
  platform::win32::Win32FileSystem files;
  platform::win32::RegistrySettingsStore settings;
  ui::win32::Win32MessageBoxes boxes;
  ui::win32::Win32FileDialogs dialogs;
  platform::win32::Win32Shell shell;
  platform::win32::Win32Folders folders;
  platform::win32::Win32MachineFacts machine;
  platform::win32::Win32InstanceLock instance_lock;
  platform::win32::Win32Clipboard clipboard;
  platform::win32::Win32Clock clock;
  platform::win32::DpapiSecrets secrets;
  ui::win32::Win32Toolkit toolkit(boxes);
  ui::ThreadJobLauncher jobs;
  platform::win32::Win32FileTypes file_types;
  ui::Services services{files,         settings,  boxes, dialogs, shell,   folders, machine,
                         instance_lock, clipboard, clock, secrets, toolkit, jobs, file_types};

  app::ProcessState state;
  app::Application application(services, state);
  application.start(platform::win32::from_wide(GetCommandLineW()));
  const int code = toolkit.run_message_loop();
  // The last window is gone. A job may still be running on its worker thread: it ends with the
  // process here, before anything it uses is destroyed, and what it was writing is removed.
  // The process ends while the list of outputs is held, so no job can start a new one in between.
  platform::remove_unfinished_outputs([code] { ExitProcess(static_cast<UINT>(code)); });
  ExitProcess(static_cast<UINT>(code));
}
