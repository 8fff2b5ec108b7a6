// The rules behind the general settings: the remembered page and position, and the log limit.
#pragma once

#include "format/encryption_format.h"
#include "platform/settings_store.h"
#include "ui/widgets.h"

#include <cstdint>
#include <string>

#include <string_view>
#include <vector>

namespace quillet::settings {

inline constexpr std::string_view local_settings_marker = "localset";
inline constexpr int default_log_limit = 500;

// The general settings as stored.
struct GeneralSettings {
  bool update_check = false;
  bool remember_position = false;
  int left = 0;  // the window's remembered position, kept while remember_position
  int top = 0;
  std::string page;  // the remembered page; empty when none is kept
  std::int32_t log_limit = 0;  // 0 when none is stored
  // The format of encryptions: the compatible one until the user chooses.
  format::EncryptionFormat encryption_format = format::EncryptionFormat::compatible;
};

[[nodiscard]] GeneralSettings load_general_settings(platform::SettingsStore& settings);
// Stores what the window remembers as it closes: the page when one is given, the position when
// remember_position. The update check, the log limit and the encryption format are stored as they
// change.
void save_general_settings(platform::SettingsStore& settings, const GeneralSettings& general);

// What the log-limit box keeps of a text typed or pasted into it: its ASCII digits, in order. (No
// byte of a GBK double-byte character is an ASCII digit.)
[[nodiscard]] std::string limit_digits(std::string_view text);

// The page a remembered page text selects: its number when it is one of the window's pages,
// page 0 for any other text.
[[nodiscard]] int remembered_page(std::string_view text, int page_count);

// Whether a window at this place can be seen and moved: some monitor must show a stretch of its
// top edge, the strip the user drags it by. A remembered position from a monitor that is no
// longer attached fails.
[[nodiscard]] bool position_reachable(ui::Rect window, const std::vector<ui::Rect>& monitors);

}  // namespace quillet::settings
