/*
 * Wraps an HKEY under HKEY_CURRENT_USER in RegistryKey, which closes it on destruction and on move
 * assignment and reads and writes typed values through it. Each value method first checks for an
 * empty handle, so a key that failed to open or create reads as nullopt and writes as false. The
 * free functions test for keys and delete them by path.
 */
#include "platform/win32/registry.h"

#include <vector>

namespace quillet::platform::win32 {
namespace {

std::wstring expand(const std::wstring& text) {
  // Without a buffer the call returns the needed size in characters, counting the closing zero; 0
  // means failure, and the text is then kept unexpanded.
  const DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (n == 0) return text;
  std::wstring out(n, L'\0');
  ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
  // Drops the closing zero that n counts: an n of 6 for a five-character result gives a length of
  // 5.
  out.resize(n - 1);
  return out;
}

}  // namespace

RegistryKey RegistryKey::open(const std::wstring& path, Access access) {
  const REGSAM rights = access == Access::read ? KEY_READ : KEY_READ | KEY_WRITE;
  HKEY key = nullptr;
  // Access::read asks for KEY_READ only, so reading a key the user may not write to still opens
  // it.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, rights, &key) != ERROR_SUCCESS) return {};
  return RegistryKey(key);
}

RegistryKey RegistryKey::create(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return {};
  }
  return RegistryKey(key);
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    // The handle held before is closed first; self-assignment is skipped so a still-owned handle
    // is never closed.
    if (key_) RegCloseKey(key_);
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

RegistryKey::~RegistryKey() {
  if (key_) RegCloseKey(key_);
}

std::optional<std::wstring> RegistryKey::text(const std::wstring& name) const {
  if (!key_) return std::nullopt;
  DWORD type = 0;
  DWORD bytes = 0;
  // The first query fetches only the type and the size in bytes.
  if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  // One character more than asked for: a stored text need not end in a zero.
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // Building from the pointer stops at the first zero, so a stored terminator or an embedded zero
  // ends the text.
  std::wstring text(buffer.data());
  return type == REG_EXPAND_SZ ? expand(text) : text;
}

std::optional<std::uint32_t> RegistryKey::number(const std::wstring& name) const {
  if (!key_) return std::nullopt;
  DWORD type = 0;
  DWORD data = 0;
  DWORD bytes = sizeof data;
  if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return data;
}

bool RegistryKey::set_text(const std::wstring& name, const std::wstring& text) const {
  // The size counts the closing zero, so the stored REG_SZ data includes its terminator.
  return key_ && RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RegistryKey::set_number(const std::wstring& name, std::uint32_t number) const {
  const DWORD data = number;
  return key_ && RegSetValueExW(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                sizeof data) == ERROR_SUCCESS;
}

bool RegistryKey::remove_value(const std::wstring& name) const {
  return key_ && RegDeleteValueW(key_, name.c_str()) == ERROR_SUCCESS;
}

bool RegistryKey::empty() const {
  DWORD subkeys = 0;
  DWORD values = 0;
  // False as well for an empty handle or a failed query, so only a key that was read and holds
  // nothing counts as empty.
  return key_ &&
         RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS &&
         subkeys == 0 && values == 0;
}

bool registry_key_exists(const std::wstring& path) { return static_cast<bool>(RegistryKey::open(path)); }

bool remove_registry_key(const std::wstring& path) {
  // Also true when the delete failed only because the key was already gone; a key that still has
  // subkeys stays, so the result is false.
  return RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS || !registry_key_exists(path);
}

bool remove_registry_tree(const std::wstring& path) {
  // Both results are ignored; success is judged only by whether the key is still there afterwards.
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  return !registry_key_exists(path);
}

}  // namespace quillet::platform::win32
