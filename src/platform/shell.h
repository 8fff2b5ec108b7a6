// The shell's "open" action, shortcuts, processes and the folders the program works with.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillet::platform {

// A shell link (.lnk) to a program, shown in a normal window and started without arguments.
struct Shortcut {
  std::string link_path;  // where the link file is saved; an existing file there is replaced
  std::string target;
  std::string working_folder;
  std::string description;
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

class Shell {
public:
  virtual ~Shell() = default;
  // Opens a file, folder or address with the system's default action in a normally shown window.
  virtual bool open(const std::string& target) = 0;
  virtual bool create_shortcut(const Shortcut& shortcut) = 0;
  // Starts command_line as a new process in a normally shown window, in working_folder (the
  // current folder when empty). Waits up to idle_wait_ms for it to be ready for input, never for
  // it to end. True when the process was started.
  virtual bool start_process(const std::string& command_line, const std::string& working_folder,
                             unsigned idle_wait_ms) = 0;
  // Runs the batch script called name (letters, digits, '.', '_' and '-' only) in folder with the
  // system's command interpreter, in a normally shown window, folder being its working folder.
  // The folder reaches the interpreter only as that, never inside a command line, so no character
  // of its name can change what runs. Waits as start_process does. False when the script could
  // not be started or its name is not a plain one.
  virtual bool run_script(const std::string& folder, const std::string& name, unsigned idle_wait_ms) = 0;
};

class Folders {
public:
  virtual ~Folders() = default;
  // The folder of the executable, without a trailing separator.
  [[nodiscard]] virtual std::string program_folder() = 0;
  // The executable's own file name, without its folder; empty when it cannot be told.
  [[nodiscard]] virtual std::string program_file_name() = 0;
  // The user's temporary folder, with a trailing separator.
  [[nodiscard]] virtual std::string temporary_folder() = 0;
  // The current user's desktop folder, without a trailing separator; empty when there is none.
  [[nodiscard]] virtual std::string desktop_folder() = 0;
};

// Named, process-wide ownership: only one process at a time holds a given name. The holder can
// take messages from the processes that could not acquire it.
class InstanceLock {
public:
  virtual ~InstanceLock() = default;
  // True when this process now holds the name (until it ends); false when another process does.
  [[nodiscard]] virtual bool acquire(const std::string& name) = 0;
  // Once this process holds the name: every message sent to it reaches take, on the calling
  // thread (a window thread, whose message loop delivers them), which answers whether it took it.
  virtual void receive(const std::string& name, std::function<bool(std::string_view message)> take) = 0;
  // From a process that could not acquire the name: gives message to the holder's receiver,
  // waiting a short while for a holder that is still starting to begin receiving. False when no
  // receiver took it.
  [[nodiscard]] virtual bool send(const std::string& name, std::string_view message) = 0;
};

}  // namespace quillet::platform
