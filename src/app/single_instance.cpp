/*
 * Keeps one instance running: claim takes a named lock, then deletes any marker left in the
 * temporary folder; if either step fails, another instance runs and the paths go to it as one
 * message of zero-terminated paths. The claimed instance keeps the marker open, and
 * take_handed_over parses each later message before passing its paths to take.
 */
#include "app/single_instance.h"

namespace quillet::app {
namespace {

constexpr std::string_view marker_content = "temp file";
constexpr std::string_view lock_name = "QuilletSingleInstance";

}  // namespace

std::string handover_message(const std::vector<std::string>& paths) {
  std::string message;
  // Each path is followed by a zero byte, so {"a", "bc"} becomes the five bytes a, 0, b, c, 0.
  for (const auto& path : paths) message.append(path).push_back('\0');
  return message;
}

std::optional<std::vector<std::string>> handed_over_paths(std::string_view message) {
  // A final zero byte guarantees that find below always meets one, so end is never npos; "a\0bc\0"
  // yields "a" then "bc", and "a\0\0" yields "a" and an empty path.
  if (message.empty() || message.back() != '\0') return std::nullopt;
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < message.size();) {
    const std::size_t end = message.find('\0', at);
    paths.emplace_back(message.substr(at, end - at));
    at = end + 1;
  }
  return paths;
}

SingleInstance::SingleInstance(platform::FileSystem& files, platform::Folders& folders, platform::InstanceLock& lock,
                               ui::MessageBoxes& boxes)
    : files_(files), folders_(folders), lock_(lock), boxes_(boxes) {}

SingleInstance::Claim SingleInstance::claim(const std::vector<std::string>& paths) {
  const std::string marker = folders_.temporary_folder() + std::string(instance_marker_name);
  // A marker that cannot be removed counts as held by a running instance; one that can be removed
  // is deleted and this start goes on.
  if (!lock_.acquire(std::string(lock_name)) || (files_.exists(marker) && !files_.remove(marker))) {
    const bool handed_over = !paths.empty() && lock_.send(std::string(lock_name), handover_message(paths));
    return handed_over ? Claim::handed_over : Claim::another_runs;
  }
  if (auto file = files_.open(marker, platform::OpenMode::create)) {
    (void)file->write({reinterpret_cast<const std::uint8_t*>(marker_content.data()), marker_content.size()});
    (void)file->flush();
  }
  // Held for the life of the process: shared for reading and writing, but not for deletion.
  marker_ = files_.open(marker, platform::OpenMode::read_write);
  return Claim::claimed;
}

void SingleInstance::tell_another_runs() {
  boxes_.show(another_instance_message, ui::default_caption, ui::Icon::none, ui::Buttons::ok);
}

void SingleInstance::take_handed_over(std::function<bool(const std::vector<std::string>&)> take) {
  lock_.receive(std::string(lock_name), [take = std::move(take)](std::string_view message) {
    const auto paths = handed_over_paths(message);
    return paths && take(*paths);
  });
}

}  // namespace quillet::app
