// The encryption format in force: the user's choice on the settings page, which the pages that
// encrypt follow. Decryption reads either format, so only encryption asks for it.
#pragma once

#include "format/encryption_format.h"

#include <atomic>
#include <functional>
#include <string_view>
#include <vector>

namespace quillet::settings {

// The short text beside a page's start button that names the format in force.
[[nodiscard]] std::string_view format_in_force_text(format::EncryptionFormat format);

class EncryptionFormatChoice {
public:
  using Follower = std::function<void(format::EncryptionFormat format)>;

  // The format in force; a job reads it on its worker thread as it starts.
  [[nodiscard]] format::EncryptionFormat current() const { return current_.load(); }
  // Runs follower with the format in force now, and again after every change.
  void follow(Follower follower);
  // Puts format in force and tells every follower.
  void set(format::EncryptionFormat format);

private:
  std::atomic<format::EncryptionFormat> current_{format::EncryptionFormat::compatible};
  std::vector<Follower> followers_;
};

}  // namespace quillet::settings
