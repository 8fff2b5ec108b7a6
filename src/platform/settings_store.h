// Named values under the program's settings root (the registry on Windows).
//
// Texts are GBK; numbers are 32-bit. Reads never fail: a missing value, a missing key or a value
// of the other kind reads as the empty text or 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::platform {

inline constexpr std::string_view settings_root = "software\\Tessaly\\ravel";

class SettingsStore {
public:
  virtual ~SettingsStore() = default;
  [[nodiscard]] virtual std::string read_setting_text(std::string_view name) = 0;
  [[nodiscard]] virtual std::int32_t read_setting_number(std::string_view name) = 0;
  // Creates the root and any missing parent keys; true when the value was set.
  virtual bool write_setting(std::string_view name, std::string_view text) = 0;
  virtual bool write_setting(std::string_view name, std::int32_t number) = 0;
  // False when the value did not exist.
  virtual bool delete_setting(std::string_view name) = 0;

  bool write_setting(std::string_view name, const char* text) { return write_setting(name, std::string_view(text)); }
};

}  // namespace quillet::platform
