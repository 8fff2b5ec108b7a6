// Encrypting files into the encrypted file format, testing a password against one, and
// decrypting it. Encrypting and decrypting show their own failure messages and report by their
// result; the password test shows nothing and says why it failed.
//
// Sources are only read. Outputs are written beside their target and replace it only when
// complete, so a failure leaves neither a partial output nor a changed target behind.
#pragma once

#include "platform/files.h"
#include "ui/message_boxes.h"

#include <functional>
#include <string_view>
#include <variant>

namespace quillet::core {

// What the user is told of a file that is damaged or was never encrypted, archives included.
inline constexpr std::string_view file_damaged = "文件损坏了...";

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

// Why a password could not be tested against a file.
enum class PasswordCheckFailure {
  not_opened,      // the file cannot be opened or read (missing, locked, a folder)
  not_encrypted,   // it does not end in a trailer: damaged, or not an encrypted file at all
  wrong_password,  // the trailer's verifier is not the password's
};

// The chunk count stored in the file when password is right (0 for an encrypted empty file), or
// why there is none. Shows nothing: show_check_failure tells the user.
[[nodiscard]] std::variant<int, PasswordCheckFailure> check_file_password(const FileCipherServices& services,
                                                                          std::string_view path,
                                                                          std::string_view password);

// The one message box for a failed password test.
void show_check_failure(platform::MessageBoxes& boxes, PasswordCheckFailure failure);

// Decrypts path into target, given the chunk count that check_file_password found for path and
// password.
[[nodiscard]] FileOutcome decrypt_file(const FileCipherServices& services, std::string_view path,
                                       std::string_view target, std::string_view password, int count);

}  // namespace quillet::core
