#include "settings/maintenance.h"

#include "text/batch_text.h"
#include "text/gbk.h"

namespace quillet::settings {
namespace {

// Up to a minute, a second at a time, for the program to end.
//
// The program (PROGRAM: its own file name, quoted) is kept by making it read-only while every
// file that is not read-only is deleted (del without /f leaves read-only files alone); the files
// are listed by the interpreter's own wildcard, so no other file name ever passes through a text
// the script builds. Delayed expansion is off, as the program starts the script, and made so for
// a script started by hand too, so that a "!" in the name stands for itself. Some interpreters
// apply only the last of several attrib switches, hence the second, separate -r. The script
// deletes itself in the last line, which the interpreter has read whole, and ends there.
constexpr std::string_view script_lines[] = {
    "@echo off",
    "setlocal disabledelayedexpansion",
    "rem Quillet: deletes every file of this folder except the program once the program has ended.",
    "if not exist clean.bat exit",
    "if not exist PROGRAM exit",
    "set tries=0",
    ":wait",
    "del /q /a clean.lock >nul 2>nul",
    "if not exist clean.lock goto clean",
    "set /a tries+=1",
    "if %tries% geq 60 goto clean",
    "\"%SystemRoot%\\System32\\ping.exe\" -n 2 127.0.0.1 >nul",
    "goto wait",
    ":clean",
    "\"%SystemRoot%\\System32\\attrib.exe\" -r -h -s * >nul 2>nul",
    "\"%SystemRoot%\\System32\\attrib.exe\" -r * >nul 2>nul",
    "\"%SystemRoot%\\System32\\attrib.exe\" +r PROGRAM >nul",
    "del /q /a:-r * >nul 2>nul & \"%SystemRoot%\\System32\\attrib.exe\" -r PROGRAM & exit",
};
constexpr std::string_view program_placeholder = "PROGRAM";

constexpr unsigned script_idle_wait_ms = 1000;

}  // namespace

void delete_reset_settings(platform::SettingsStore& settings) {
  for (const std::string_view name : reset_setting_names) (void)settings.delete_setting(name);
}

std::optional<std::string> clean_script(std::string_view program_name) {
  if (!text::batch_quotable(program_name)) return std::nullopt;
  const std::string program = text::batch_quoted(program_name);
  std::string script;
  for (const std::string_view line : script_lines) {
    script.append(text::replace_all(line, program_placeholder, program)).append("\r\n");
  }
  return script;
}

std::unique_ptr<platform::File> start_clean_script(platform::FileSystem& files, platform::Folders& folders,
                                                  platform::Shell& shell) {
  // No script for a program whose name cannot be written into one: nothing is deleted then.
  const auto script = clean_script(folders.program_file_name());
  if (!script) return nullptr;
  const std::string folder = folders.program_folder();
  const std::string lock_path = files.join(folder, std::string(clean_lock_name));
  auto lock = files.open(lock_path, platform::OpenMode::create);
  // Without its lock the script would not wait for the program to end.
  if (!lock) return nullptr;
  if (platform::write_whole_file(files, files.join(folder, std::string(clean_script_name)), *script,
                                 platform::Existing::replace) &&
      shell.run_script(folder, std::string(clean_script_name), script_idle_wait_ms)) {
    return lock;
  }
  // No script will remove the lock.
  lock.reset();
  (void)files.remove(lock_path);
  return nullptr;
}

std::optional<platform::Shortcut> desktop_shortcut(platform::FileSystem& files, platform::Folders& folders) {
  const std::string desktop = folders.desktop_folder();
  if (desktop.empty()) return std::nullopt;
  const std::string folder = folders.program_folder();
  platform::Shortcut link;
  link.link_path = files.join(desktop, std::string(shortcut_name));
  link.target = files.join(folder, std::string(shortcut_program_name));
  link.working_folder = folder;
  return link;
}

}  // namespace quillet::settings
