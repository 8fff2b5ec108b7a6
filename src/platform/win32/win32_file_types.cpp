#include "platform/win32/win32_file_types.h"

#include "platform/win32/program_path.h"
#include "platform/win32/wide.h"

#include <windows.h>
#include <shlobj.h>

namespace quillet::platform::win32 {
namespace {

const std::wstring classes = L"Software\\Classes\\";

class Key {
public:
  Key(const std::wstring& path, bool create) {
    const LSTATUS rc = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                                nullptr, &key_, nullptr)
                              : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WRITE, &key_);
    if (rc != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  explicit operator bool() const { return key_ != nullptr; }

  bool set_default(const std::wstring& text) const {
    return RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  std::wstring default_text() const {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key_, nullptr, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) return {};
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key_, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS) {
      return {};
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
  }
  bool empty() const {
    DWORD subkeys = 0;
    DWORD values = 0;
    return RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
  }
  bool delete_default() const { return RegDeleteValueW(key_, nullptr) == ERROR_SUCCESS; }

private:
  HKEY key_ = nullptr;
};

bool key_exists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void tell_shell() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

}  // namespace

bool Win32FileTypes::associate(const FileType& type) {
  const std::wstring id = to_wide(type.id);
  const std::wstring program = program_path();
  if (id.empty() || program.empty()) return false;
  bool ok = Key(classes + id, true).set_default(to_wide(type.description));
  ok = Key(classes + id + L"\\shell\\open\\command", true).set_default(L"\"" + program + L"\" \"%1\"") && ok;
  for (const auto& extension : type.extensions) {
    ok = Key(classes + to_wide(extension), true).set_default(id) && ok;
  }
  tell_shell();
  return ok;
}

bool Win32FileTypes::dissociate(const FileType& type) {
  const std::wstring id = to_wide(type.id);
  if (id.empty()) return false;
  bool ok = true;
  for (const auto& extension : type.extensions) {
    const std::wstring path = classes + to_wide(extension);
    {
      const Key key(path, false);
      if (!key || key.default_text() != id) continue;
      ok = key.delete_default() && ok;
      if (!key.empty()) continue;
    }
    ok = RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS && ok;
  }
  // The type's key with everything below it.
  RegDeleteTreeW(HKEY_CURRENT_USER, (classes + id).c_str());
  ok = !key_exists(classes + id) && ok;
  tell_shell();
  return ok;
}

}  // namespace quillet::platform::win32
