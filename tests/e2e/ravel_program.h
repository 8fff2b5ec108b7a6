// What the end-to-end tests of ravel.exe share: where it keeps its settings, its main window's
// caption, a box found by the group it stands in, and a run of the command-line tool.
#pragma once

#include "driver.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace e2e::ravel {

inline constexpr std::string_view settings_key = "software\\Tessaly\\ravel";
inline constexpr std::string_view main_caption = "Hushmark 3";

// The single-instance marker in the temporary folder.
inline std::string marker_path() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  return to_gbk(temp) + "quillet.tmp";
}

inline bool inside(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The n-th visible edit box (in creation order) inside the group box with that caption; a combo
// box's edit counts where its combo box stands.
inline Control edit_in(const Window& main, std::string_view group, int n) {
  const RECT area = main.control({.text = std::string(group), .class_name = "Button"}).rect();
  for (const auto& c : main.controls()) {
    if (c.visible() && inside(area, c.rect()) && c.class_name() == "Edit" && n-- == 0) return c;
  }
  ADD_FAILURE() << "no edit box " << n << " in its group";
  return {};
}

// Runs quillet.exe with these arguments and the password in PW; its exit code, 999 when it
// cannot start and 998 when it does not end within a minute.
inline DWORD run_quillet(const std::wstring& arguments, const std::string& password = "pw") {
  SetEnvironmentVariableW(L"PW", to_wide(password).c_str());
  std::wstring command = L"\"" + to_wide(windows_path(QUILLET_EXE)) + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    return 999;
  }
  DWORD code = 998;
  if (WaitForSingleObject(process.hProcess, 60'000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}
// The same with the arguments in GBK.
inline DWORD run_quillet(const std::string& arguments, const std::string& password = "pw") {
  return run_quillet(to_wide(arguments), password);
}

}  // namespace e2e::ravel
