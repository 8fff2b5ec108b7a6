/*
 * Reads and writes the general settings through the settings store, and checks remembered values
 * before use: the page text must name an existing page, and the window must stay reachable on some
 * monitor.
 */
#include "settings/general_settings.h"

#include "settings/setting_names.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace quillet::settings {
namespace {

// How much of the window's top strip must lie on one monitor.
constexpr int strip_height = 20;
constexpr int strip_min_width = 40;

}  // namespace

GeneralSettings load_general_settings(platform::SettingsStore& settings) {
  GeneralSettings general;
  // Only the exact text "1" counts as on; an empty or any other value leaves the flag off.
  general.update_check = settings.read_setting_text(names::update_check) == "1";
  general.remember_position = settings.read_setting_text(names::save_window) == "1";
  if (general.remember_position) {
    // Read only while remembering is on; otherwise left and top stay 0.
    general.left = settings.read_setting_number(names::window_left);
    general.top = settings.read_setting_number(names::window_top);
  }
  general.page = settings.read_setting_text(names::save_page);
  general.log_limit = settings.read_setting_number(names::log_limit);
  if (settings.read_setting_text(names::strong_format) == "1") {
    general.encryption_format = format::EncryptionFormat::strong;
  }
  return general;
}

void save_general_settings(platform::SettingsStore& settings, const GeneralSettings& general) {
  if (!general.page.empty()) settings.write_setting(names::save_page, general.page);
  if (general.remember_position) {
    settings.write_setting(names::save_window, "1");
    settings.write_setting(names::window_left, static_cast<std::int32_t>(general.left));
    settings.write_setting(names::window_top, static_cast<std::int32_t>(general.top));
  }
}

std::string limit_digits(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

int remembered_page(std::string_view text, int page_count) {
  int page = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
  // The whole text must be a number: "2x", "", "+1" or an overflowing value all give page 0. With
  // 3 pages, "2" gives 2 and "3" or "-1" gives 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return page >= 0 && page < page_count ? page : 0;
}

bool position_reachable(ui::Rect window, const std::vector<ui::Rect>& monitors) {
  using Wide = std::int64_t;  // remembered numbers may be anything a 32-bit value holds
  for (const ui::Rect& m : monitors) {
    const Wide left = std::max<Wide>(window.left, m.left);
    // Example: a monitor at {0, 0, 1920, 1080} and a window with left 1900 and width 800 overlap
    // by 1920 - 1900 = 20, which is under 40, so this monitor fails.
    const Wide right = std::min(Wide{window.left} + window.width, Wide{m.left} + m.width);
    // The 20-pixel strip must fit in the monitor's height: top 1070 fails on a monitor 1080 high
    // at top 0.
    const bool strip_inside = window.top >= m.top && Wide{window.top} + strip_height <= Wide{m.top} + m.height;
    if (strip_inside && right - left >= strip_min_width) return true;
  }
  return false;
}

}  // namespace quillet::settings
