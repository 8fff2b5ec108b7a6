/*
 * Maps SettingsStore onto values of the key root_ under HKEY_CURRENT_USER, converting names and
 * texts between GBK and UTF-16. Each call opens or creates the key afresh and closes it on return.
 * Reads open it read-only and turn a missing key or value into "" or 0; writes and deletes create
 * the key first.
 */
#include "platform/win32/registry_settings_store.h"

#include "platform/win32/registry.h"
#include "platform/win32/wide.h"

namespace quillet::platform::win32 {

std::string RegistrySettingsStore::read_setting_text(std::string_view name) {
  return from_wide(RegistryKey::open(to_wide(root_)).text(to_wide(name)).value_or(L""));
}

std::int32_t RegistrySettingsStore::read_setting_number(std::string_view name) {
  // The DWORD's bits are kept, so a stored 0xFFFFFFFF reads as -1.
  return static_cast<std::int32_t>(RegistryKey::open(to_wide(root_)).number(to_wide(name)).value_or(0));
}

bool RegistrySettingsStore::write_setting(std::string_view name, std::string_view text) {
  return RegistryKey::create(to_wide(root_)).set_text(to_wide(name), to_wide(text));
}

bool RegistrySettingsStore::write_setting(std::string_view name, std::int32_t number) {
  return RegistryKey::create(to_wide(root_)).set_number(to_wide(name), static_cast<std::uint32_t>(number));
}

bool RegistrySettingsStore::delete_setting(std::string_view name) {
  return RegistryKey::create(to_wide(root_)).remove_value(to_wide(name));
}

}  // namespace quillet::platform::win32
