#include "platform/win32/registry_settings_store.h"

#include "platform/win32/wide.h"

#include <windows.h>

#include <vector>

namespace quillet::platform::win32 {
namespace {

class Key {
public:
  Key(const std::string& root_path, bool for_writing) {
    const std::wstring root = to_wide(root_path);
    const LSTATUS rc = for_writing ? RegCreateKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                                     nullptr, &key_, nullptr)
                                   : RegOpenKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, KEY_READ, &key_);
    if (rc != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

private:
  HKEY key_ = nullptr;
};

std::wstring expand(const std::wstring& text) {
  const DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (n == 0) return text;
  std::wstring out(n, L'\0');
  ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
  out.resize(n - 1);
  return out;
}

}  // namespace

std::string RegistrySettingsStore::read_setting_text(std::string_view name) {
  Key key(root_, false);
  if (!key) return {};
  const std::wstring value = to_wide(name);
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key.get(), value.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
      ERROR_SUCCESS) {
    return {};
  }
  std::wstring text(buffer.data());
  if (type == REG_EXPAND_SZ) text = expand(text);
  return from_wide(text);
}

std::int32_t RegistrySettingsStore::read_setting_number(std::string_view name) {
  Key key(root_, false);
  if (!key) return 0;
  DWORD type = 0;
  DWORD data = 0;
  DWORD bytes = sizeof data;
  if (RegQueryValueExW(key.get(), to_wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return 0;
  }
  return static_cast<std::int32_t>(data);
}

bool RegistrySettingsStore::write_setting(std::string_view name, std::string_view text) {
  Key key(root_, true);
  if (!key) return false;
  const std::wstring data = to_wide(text);
  return RegSetValueExW(key.get(), to_wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::write_setting(std::string_view name, std::int32_t number) {
  Key key(root_, true);
  if (!key) return false;
  const DWORD data = static_cast<DWORD>(number);
  return RegSetValueExW(key.get(), to_wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                        sizeof data) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::delete_setting(std::string_view name) {
  Key key(root_, true);
  return key && RegDeleteValueW(key.get(), to_wide(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace quillet::platform::win32
