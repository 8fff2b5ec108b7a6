// Encrypting files into the encrypted file format, testing a password against one, and
// decrypting it. Each operation shows its own failure messages and reports by its result.
//
// Sources are only read. Outputs are written beside their target and replace it only when
// complete, so a failure leaves neither a partial output nor a changed target behind.
#pragma once

#include "platform/files.h"
#include "platform/message_boxes.h"

#include <functional>
#include <optional>
#include <string_view>

namespace quillet::core {

struct FileCipherServices {
  platform::FileSystem& files;
  platform::MessageBoxes& boxes;
  std::string_view key_seed;  // the key seed block of derive_key_text
  // Called once just before the last chunk is read, so a window can paint; may be empty.
  std::function<void()> before_last_chunk = {};
};

// How an encryption or a decryption ended: done, or failed. It is the bool it stands for, both ways.
class FileOutcome {
public:
  FileOutcome(bool done) : done_(done) {}  // NOLINT(google-explicit-constructor)
  // Failed only because the file already at the target could not be retired (platform::OutputFile),
  // so it was kept as it was; no message has been shown for it.
  [[nodiscard]] static FileOutcome kept() {
    FileOutcome outcome(false);
    outcome.target_kept_ = true;
    return outcome;
  }
  operator bool() const { return done_; }  // NOLINT(google-explicit-constructor)
  [[nodiscard]] bool target_kept() const { return target_kept_; }

private:
  bool done_;
  bool target_kept_ = false;
};

// Encrypts source into target (both trimmed of ASCII and full-width spaces) under password.
[[nodiscard]] FileOutcome encrypt_file(const FileCipherServices& services, std::string_view source,
                                std::string_view target, std::string_view password);

// The chunk count stored in the file when password is right (0 for an encrypted empty file);
// nullopt, after the wrong-password message, when it is wrong or the file has no trailer.
[[nodiscard]] std::optional<int> check_file_password(const FileCipherServices& services, std::string_view path,
                                                     std::string_view password);

// Decrypts path into target, given check_file_password's answer for path and password unchanged.
[[nodiscard]] FileOutcome decrypt_file(const FileCipherServices& services, std::string_view path, std::string_view target,
                                std::string_view password, std::optional<int> count);

}  // namespace quillet::core
