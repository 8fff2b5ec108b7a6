#include "app/single_instance.h"

namespace quillet::app {
namespace {

constexpr std::string_view marker_content = "temp file";
constexpr std::string_view lock_name = "QuilletSingleInstance";

}  // namespace

SingleInstance::SingleInstance(platform::FileSystem& files, platform::Folders& folders, platform::InstanceLock& lock,
                               ui::MessageBoxes& boxes)
    : files_(files), folders_(folders), lock_(lock), boxes_(boxes) {}

bool SingleInstance::claim() {
  const std::string marker = folders_.temporary_folder() + std::string(instance_marker_name);
  if (!lock_.acquire(std::string(lock_name)) || (files_.exists(marker) && !files_.remove(marker))) {
    boxes_.show(another_instance_message, ui::default_caption, ui::Icon::none, ui::Buttons::ok);
    return false;
  }
  if (auto file = files_.open(marker, platform::OpenMode::create)) {
    (void)file->write({reinterpret_cast<const std::uint8_t*>(marker_content.data()), marker_content.size()});
    (void)file->flush();
  }
  // Held for the life of the process: shared for reading and writing, but not for deletion.
  marker_ = files_.open(marker, platform::OpenMode::read_write);
  return true;
}

}  // namespace quillet::app
