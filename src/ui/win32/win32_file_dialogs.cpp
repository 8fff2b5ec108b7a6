#include "ui/win32/win32_file_dialogs.h"

#include "platform/win32/wide.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>

namespace quillet::ui::win32 {
namespace {

// Room for the chosen names: one path, or a folder and many names in a multiple selection.
constexpr std::size_t single_capacity = 4096;
constexpr std::size_t multiple_capacity = 65536;

}  // namespace

std::vector<std::string> Win32FileDialogs::show(const FileDialogRequest& request) {
  const bool many = request.kind == DialogKind::open_many;
  // The system's filter holds zero characters; to_wide keeps them, as it converts by length.
  const std::wstring filter = platform::win32::to_wide(system_filter(request.filter));
  std::wstring names(many ? multiple_capacity : single_capacity, L'\0');
  const std::wstring initial = platform::win32::to_wide(request.initial_name);
  std::copy_n(initial.begin(), std::min(initial.size(), names.size() - 1), names.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetActiveWindow();
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = names.data();
  dialog.nMaxFile = static_cast<DWORD>(names.size());
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (request.kind == DialogKind::save) {
    dialog.Flags |= OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&dialog)) return {};
  } else {
    dialog.Flags |= OFN_FILEMUSTEXIST | (many ? OFN_ALLOWMULTISELECT : 0);
    if (!GetOpenFileNameW(&dialog)) return {};
  }
  // The names end at the first pair of zero characters.
  const auto end = names.find(std::wstring_view(L"\0\0", 2));
  return selected_paths(platform::win32::from_wide(std::wstring_view(names).substr(0, end)));
}

}  // namespace quillet::ui::win32
