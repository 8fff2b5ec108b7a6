/*
 * Feeds the settings to the key-text loader as optional values, and treats an empty setting as
 * absent.
 */
#include "settings/key_settings.h"

namespace quillet::settings {

crypto::KeyTexts key_texts_from(platform::SettingsStore& settings) {
  return crypto::load_key_texts([&settings](std::string_view name) -> std::optional<std::string> {
    std::string value = settings.read_setting_text(name);
    if (value.empty()) return std::nullopt;
    return value;
  });
}

}  // namespace quillet::settings
