/*
 * Holds the encryption format in force and pushes each change to registered followers, each of
 * which hears the current format once as it registers.
 */
#include "settings/encryption_format_choice.h"

#include <utility>

namespace quillet::settings {

std::string_view format_in_force_text(format::EncryptionFormat format) {
  return format == format::EncryptionFormat::strong ? "加密格式：强加密（AES-256）" : "加密格式：兼容格式";
}

void EncryptionFormatChoice::follow(Follower follower) {
  follower(current());
  followers_.push_back(std::move(follower));
}

void EncryptionFormatChoice::set(format::EncryptionFormat format) {
  // Stored before the followers run, so current() already gives the new format inside them.
  current_.store(format);
  for (const Follower& follower : followers_) follower(format);
}

}  // namespace quillet::settings
