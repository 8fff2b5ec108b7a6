/*
 * Converts the last encryption's password to and from its stored text. seal_password protects it
 * through platform::Secrets and stores sealed_prefix followed by base64. open_stored_password
 * reverses that, or opens the older encrypted text form with the key texts when the prefix is
 * absent. store writes the kind, then the sealed password, or deletes the password when sealing
 * failed. PasswordRecorder caches the sealed form of the last distinct password so repeated calls
 * skip sealing.
 */
#include "settings/remembered_password.h"

#include "format/text_cipher.h"
#include "crypto/base64.h"
#include "settings/key_settings.h"
#include "settings/setting_names.h"

namespace quillet::settings {

std::optional<std::string> seal_password(platform::Secrets& secrets, std::string_view password) {
  const auto sealed = secrets.protect(password);
  if (!sealed) return std::nullopt;
  return std::string(sealed_prefix) + crypto::base64_encode(*sealed);
}

std::optional<std::string> open_stored_password(platform::Secrets& secrets, std::string_view stored,
                                                std::string_view recovery_key, std::string_view key_seed) {
  // The prefix is tested first, so a sealed value never reaches open_text.
  if (stored.starts_with(sealed_prefix)) {
    const auto sealed = crypto::base64_decode(stored.substr(sealed_prefix.size()));
    // Bad base64 gives nullopt without trying the older form.
    if (!sealed) return std::nullopt;
    return secrets.unprotect(*sealed);
  }
  // An empty value counts as no password instead of being passed to open_text.
  if (stored.empty()) return std::nullopt;
  return format::open_text(stored, recovery_key, key_seed);
}

namespace {

void store(platform::SettingsStore& settings, PasswordKind kind, const std::optional<std::string>& sealed) {
  // The kind goes first, then the password or its removal. Neither write's result is checked.
  settings.write_setting(names::last_type, static_cast<std::int32_t>(kind));
  if (sealed) {
    settings.write_setting(names::last_password, *sealed);
  } else {
    settings.delete_setting(names::last_password);
  }
}

}  // namespace

void remember_password(ui::Services& services, PasswordKind kind, std::string_view password) {
  store(services.settings, kind, seal_password(services.secrets, password));
}

void PasswordRecorder::remember(std::string_view password) {
  // sealed_once_ is needed because plain_ starts empty: without it, a first empty password would
  // match and store an unsealed nullopt. remember("a") twice seals once; remember("b") then seals
  // again.
  if (!sealed_once_ || password != plain_) {
    sealed_ = seal_password(services_.secrets, password);
    plain_ = password;
    sealed_once_ = true;
  }
  // Both values are written on every call, even when the seal came from the cache.
  store(services_.settings, kind_, sealed_);
}

PasswordKind remembered_kind(platform::SettingsStore& settings) {
  const std::int32_t value = settings.read_setting_number(names::last_type);
  // Any stored number other than the text or file value, including none, falls through to none.
  if (value == static_cast<std::int32_t>(PasswordKind::text)) return PasswordKind::text;
  if (value == static_cast<std::int32_t>(PasswordKind::file)) return PasswordKind::file;
  return PasswordKind::none;
}

std::optional<std::string> recall_password(ui::Services& services) {
  const crypto::KeyTexts keys = key_texts_from(services.settings);
  return open_stored_password(services.secrets, services.settings.read_setting_text(names::last_password),
                              keys.recovery_key, keys.key_seed);
}

}  // namespace quillet::settings
