// At most one running instance of the program. A later start with paths hands them to the one
// that runs and ends.
#pragma once

#include "platform/files.h"
#include "ui/message_boxes.h"
#include "platform/shell.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::app {

inline constexpr std::string_view instance_marker_name = "quillet.tmp";
inline constexpr std::string_view another_instance_message =
    "本程序的其他窗口已经在运行，为防止加解密过程中出错，此进程将关闭！";

// The message a later start sends to the running instance: each path (GBK, as every path of the
// program) followed by a zero byte.
[[nodiscard]] std::string handover_message(const std::vector<std::string>& paths);
// The paths of such a message; nullopt when it is not one (empty, or not ending in a zero byte).
[[nodiscard]] std::optional<std::vector<std::string>> handed_over_paths(std::string_view message);

// The marker file in the temporary folder, held open (and so undeletable) while this instance runs.
// A named lock beside it makes the test and the taking one step, so two instances started at
// the same instant cannot both run. A marker left behind by an instance that ended abnormally is
// deleted and taken over.
class SingleInstance {
public:
  SingleInstance(platform::FileSystem& files, platform::Folders& folders, platform::InstanceLock& lock,
                 ui::MessageBoxes& boxes);

  enum class Claim {
    claimed,       // this is the one instance
    handed_over,   // another runs and has taken the paths
    another_runs,  // another runs; it took no paths (there were none, or it did not take them)
  };
  [[nodiscard]] Claim claim(const std::vector<std::string>& paths);
  // Tells the user that another instance runs.
  void tell_another_runs();
  // Once claimed: the paths of each later start reach take, on the window thread; take answers
  // whether it took them.
  void take_handed_over(std::function<bool(const std::vector<std::string>&)> take);

private:
  platform::FileSystem& files_;
  platform::Folders& folders_;
  platform::InstanceLock& lock_;
  ui::MessageBoxes& boxes_;
  std::unique_ptr<platform::File> marker_;
};

}  // namespace quillet::app
