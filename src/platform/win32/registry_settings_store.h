// Settings under HKEY_CURRENT_USER\<settings root>.
#pragma once

#include "platform/settings_store.h"

namespace quillet::platform::win32 {

class RegistrySettingsStore final : public SettingsStore {
public:
  // root: a key under HKEY_CURRENT_USER; tests use one of their own.
  explicit RegistrySettingsStore(std::string root = std::string(settings_root)) : root_(std::move(root)) {}
  std::string read_setting_text(std::string_view name) override;
  std::int32_t read_setting_number(std::string_view name) override;
  bool write_setting(std::string_view name, std::string_view text) override;
  bool write_setting(std::string_view name, std::int32_t number) override;
  bool delete_setting(std::string_view name) override;
  using SettingsStore::write_setting;

private:
  std::string root_;
};

}  // namespace quillet::platform::win32
