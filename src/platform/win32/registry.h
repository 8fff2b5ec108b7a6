// Keys under HKEY_CURRENT_USER: a handle closed on every path, with typed values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::platform::win32 {

class RegistryKey {
public:
  enum class Access { read, read_write };

  // The key at path, when it exists; an empty handle otherwise.
  [[nodiscard]] static RegistryKey open(const std::wstring& path, Access access = Access::read);
  // The key at path, made with any parents it lacks; readable and writable.
  [[nodiscard]] static RegistryKey create(const std::wstring& path);

  RegistryKey() = default;
  RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  explicit operator bool() const { return key_ != nullptr; }

  // The values by name; "" names the key's default value. A missing value, or one of another
  // type, reads as nullopt.
  // REG_SZ, or REG_EXPAND_SZ with the environment variables in it expanded.
  [[nodiscard]] std::optional<std::wstring> text(const std::wstring& name) const;
  // REG_DWORD.
  [[nodiscard]] std::optional<std::uint32_t> number(const std::wstring& name) const;
  [[nodiscard]] bool set_text(const std::wstring& name, const std::wstring& text) const;
  [[nodiscard]] bool set_number(const std::wstring& name, std::uint32_t number) const;
  [[nodiscard]] bool remove_value(const std::wstring& name) const;
  // Whether the key holds neither values nor subkeys.
  [[nodiscard]] bool empty() const;

private:
  explicit RegistryKey(HKEY key) : key_(key) {}
  HKEY key_ = nullptr;
};

[[nodiscard]] bool registry_key_exists(const std::wstring& path);
// Removes the key at path, which has no subkeys, with its values; true when it is gone.
[[nodiscard]] bool remove_registry_key(const std::wstring& path);
// Removes the key at path with everything below it; true when it is gone.
[[nodiscard]] bool remove_registry_tree(const std::wstring& path);

}  // namespace quillet::platform::win32
