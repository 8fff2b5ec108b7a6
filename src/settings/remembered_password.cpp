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
  if (stored.starts_with(sealed_prefix)) {
    const auto sealed = crypto::base64_decode(stored.substr(sealed_prefix.size()));
    if (!sealed) return std::nullopt;
    return secrets.unprotect(*sealed);
  }
  if (stored.empty()) return std::nullopt;
  return format::open_text(stored, recovery_key, key_seed);
}

void remember_password(ui::Services& services, PasswordKind kind, std::string_view password) {
  services.settings.write_setting(names::last_type, static_cast<std::int32_t>(kind));
  if (const auto sealed = seal_password(services.secrets, password)) {
    services.settings.write_setting(names::last_password, *sealed);
  } else {
    services.settings.delete_setting(names::last_password);
  }
}

PasswordKind remembered_kind(platform::SettingsStore& settings) {
  const std::int32_t value = settings.read_setting_number(names::last_type);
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
