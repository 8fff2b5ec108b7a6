/*
 * Writes and removes the current user's registry entries that tie extensions to a type opened with
 * the running program. associate writes the type's description, its open command and each
 * extension's default value naming the type; dissociate undoes an extension only while it still
 * names this type, then removes the type's whole key. Both go on past a failing step, report
 * whether every step worked, and tell the shell that associations changed.
 */
#include "platform/win32/win32_file_types.h"

#include "platform/win32/program_path.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide.h"

#include <windows.h>
#include <shlobj.h>

namespace quillet::platform::win32 {
namespace {

const std::wstring classes = L"Software\\Classes\\";

bool set_default(const std::wstring& path, const std::wstring& text) {
  return RegistryKey::create(path).set_text(L"", text);
}

void tell_shell() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

}  // namespace

bool Win32FileTypes::associate(const FileType& type) {
  const std::wstring id = to_wide(type.id);
  const std::wstring program = program_path();
  if (id.empty() || program.empty()) return false;
  bool ok = set_default(classes + id, to_wide(type.description));
  // The quotes keep a path with spaces as one argument: C:\Apps\q.exe gives "C:\Apps\q.exe" "%1".
  ok = set_default(classes + id + L"\\shell\\open\\command", L"\"" + program + L"\" \"%1\"") && ok;
  for (const auto& extension : type.extensions) {
    // The call comes before && ok so that one failure does not skip the later writes.
    ok = set_default(classes + to_wide(extension), id) && ok;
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
      // An extension that names another type now, or holds values of others, stays theirs.
      const auto key = RegistryKey::open(path, RegistryKey::Access::read_write);
      if (key.text(L"") != id) continue;
      ok = key.remove_value(L"") && ok;
      // Closing the inner scope ends the key object's life before remove_registry_key removes that
      // key.
      if (!key.empty()) continue;
    }
    ok = remove_registry_key(path) && ok;
  }
  // The type's key with everything below it.
  ok = remove_registry_tree(classes + id) && ok;
  tell_shell();
  return ok;
}

}  // namespace quillet::platform::win32
