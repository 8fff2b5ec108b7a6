// The key texts of the encryption core as the settings give them.
#pragma once

#include "crypto/key_texts.h"
#include "platform/settings_store.h"

namespace quillet::settings {

// The built-in key texts, each replaced by a well-formed value of the same name in the settings.
[[nodiscard]] crypto::KeyTexts key_texts_from(platform::SettingsStore& settings);

}  // namespace quillet::settings
