// The password of the last successful encryption, kept so that the recovery question can give it
// back: its kind in `lasttype` and the password itself, protected, in `lastpassword`.
//
// The password is stored sealed for the current user of this machine (DPAPI on Windows) as
// "dpapi:" followed by the base64 of the sealed bytes. Values written by earlier versions, the
// older encrypted text form under the recovery key text, are still read.
#pragma once

#include "ui/services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::settings {

// The values of `lasttype`.
enum class PasswordKind : std::int32_t { none = 0, text = 1, file = 2 };

// After a successful encryption: `lasttype` := kind, then `lastpassword` := the sealed password.
// When the system refuses to seal it, `lastpassword` is removed rather than kept in a weaker form,
// so it never holds the password of an earlier encryption of the other kind.
void remember_password(ui::Services& services, PasswordKind kind, std::string_view password);

// Remembers the password of every successful encryption of one job as remember_password does,
// sealing each password once however many files it encrypts: the system takes far longer to seal
// a password than to write the two values.
class PasswordRecorder {
public:
  PasswordRecorder(ui::Services& services, PasswordKind kind) : services_(services), kind_(kind) {}
  void remember(std::string_view password);

private:
  ui::Services& services_;
  PasswordKind kind_;
  bool sealed_once_ = false;
  std::string plain_;                  // the password sealed last
  std::optional<std::string> sealed_;  // its sealed form; nullopt when the system refused it
};

// The kind of the last successful encryption; none before any (or for a value of no known kind).
[[nodiscard]] PasswordKind remembered_kind(platform::SettingsStore& settings);

// The remembered password; nullopt when `lastpassword` is missing or reads under neither form
// (damaged, sealed by another user, written under another recovery key text). Shows nothing.
[[nodiscard]] std::optional<std::string> recall_password(ui::Services& services);

// The stored forms, for tests and for the two functions above.
inline constexpr std::string_view sealed_prefix = "dpapi:";
[[nodiscard]] std::optional<std::string> seal_password(platform::Secrets& secrets, std::string_view password);
[[nodiscard]] std::optional<std::string> open_stored_password(platform::Secrets& secrets, std::string_view stored,
                                                              std::string_view recovery_key,
                                                              std::string_view key_seed);

}  // namespace quillet::settings
