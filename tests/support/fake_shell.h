// Shell, folders and instance lock for tests.
#pragma once

#include "platform/shell.h"

#include <map>
#include <set>
#include <vector>

namespace quillet::platform {

// One recorded start, compared member by member so a test can match expected starts with ==.
struct StartedProcess {
  std::string command_line;
  std::string working_folder;
  unsigned idle_wait_ms = 0;
  friend bool operator==(const StartedProcess&, const StartedProcess&) = default;
};

class FakeShell final : public Shell {
public:
  // Each target is recorded and reported as opened.
  bool open(const std::string& target) override {
    opened.push_back(target);
    return true;
  }
  bool create_shortcut(const Shortcut& shortcut) override {
    // When shortcuts_succeed is false the call fails and nothing is recorded, so shortcuts lists
    // only the ones reported as saved.
    if (!shortcuts_succeed) return false;
    shortcuts.push_back(shortcut);
    return true;
  }
  bool start_process(const std::string& command_line, const std::string& working_folder,
                     unsigned idle_wait_ms) override {
    started.push_back({command_line, working_folder, idle_wait_ms});
    return true;
  }
  bool run_script(const std::string& folder, const std::string& name, unsigned idle_wait_ms) override {
    // The script's name goes into command_line and its folder into working_folder, so scripts
    // reuses the record type of started.
    scripts.push_back({name, folder, idle_wait_ms});
    return true;
  }
  std::vector<std::string> opened;
  std::vector<Shortcut> shortcuts;  // the ones saved
  bool shortcuts_succeed = true;
  std::vector<StartedProcess> started;
  std::vector<StartedProcess> scripts;  // command_line holds the script's name
};

class FakeFolders final : public Folders {
public:
  // The desktop folder defaults to empty for callers that do not need one.
  FakeFolders(std::string program, std::string temporary, std::string desktop = {})
      : program_(std::move(program)), temporary_(std::move(temporary)), desktop_(std::move(desktop)) {}
  std::string program_folder() override { return program_; }
  std::string program_file_name() override { return program_file; }
  std::string temporary_folder() override { return temporary_; }
  std::string desktop_folder() override { return desktop_; }

  std::string program_file = "ravel.exe";

private:
  std::string program_;
  std::string temporary_;
  std::string desktop_;
};

class FakeInstanceLock final : public InstanceLock {
public:
  // Succeeds unless the name is listed in held_elsewhere; nothing is recorded, so acquiring the
  // same name twice succeeds both times.
  bool acquire(const std::string& name) override { return held_elsewhere.count(name) == 0; }
  void receive(const std::string& name, std::function<bool(std::string_view message)> take) override {
    // A later receive for the same name replaces the earlier receiver.
    receivers[name] = std::move(take);
  }
  bool send(const std::string& name, std::string_view message) override {
    // Every message is recorded, even when no holder takes it; the result is false unless
    // holder_takes is set and returns true.
    sent.emplace_back(message);
    return holder_takes && holder_takes(name, message);
  }
  // What a later start sending this message hears from this process's receiver of the name
  // (false when it has none).
  bool deliver(const std::string& name, std::string_view message) {
    const auto it = receivers.find(name);
    // False when no receiver was registered for the name; otherwise the receiver's own answer.
    return it != receivers.end() && it->second(message);
  }

  std::set<std::string> held_elsewhere;
  // The receiver of the process that holds a name elsewhere; empty: none receives.
  std::function<bool(const std::string& name, std::string_view message)> holder_takes;
  std::vector<std::string> sent;
  std::map<std::string, std::function<bool(std::string_view)>> receivers;
};

}  // namespace quillet::platform
