// The file page's job against the command-line tool, under Wine, in the same run: 2,000 files of
// 1 KB encrypted by "quillet.exe encrypt", then the same files through the file page of ravel.exe
// (named on its command line, the password typed twice, "开始加解密" pressed, timed until the
// closing message). While the page's job runs, the main window is asked every 50 ms for an answer
// (WM_NULL), and the longest wait is reported: a window that answers within a fraction of a
// second stays responsive.
//
//   scripts/wine-run.sh build/windows/bench/page_batch_bench.exe [files] [--page-only] [--ravel=EXE]
//
// --ravel=EXE runs another build of ravel.exe (a Linux or Windows path), for a comparison.
// Prints both times and their ratio (the target: at most 1.5); exits 1 when a run fails or the
// target is missed. It uses the settings key of ravel.exe in the Wine prefix, as the end-to-end
// tests do: do not run it beside them.
#include "driver.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::string_view settings_key = "software\\Tessaly\\ravel";
constexpr std::string_view finished = "所有操作已经完成，请查看状态一栏的提示。";
constexpr std::string_view encrypted = "加密成功";
constexpr int status_column = 3;
const std::string password = "benchmark password";

double seconds_now() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The files, in a folder with a short name: 2,000 paths must fit on one command line.
std::vector<std::string> make_files(const std::string& folder, int count) {
  CreateDirectoryW(e2e::to_wide(folder).c_str(), nullptr);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "\\%04d", i);
    paths.push_back(folder + name);
    e2e::write_file(paths.back(), std::string(1000, static_cast<char>('a' + i % 26)));
  }
  return paths;
}

int count_outputs(const std::vector<std::string>& paths) {
  return static_cast<int>(std::count_if(paths.begin(), paths.end(),
                                        [](const std::string& path) { return e2e::file_exists(path + ".nef"); }));
}

void remove_outputs(const std::vector<std::string>& paths) {
  for (const auto& path : paths) e2e::delete_file(path + ".nef");
}

std::string joined(const std::vector<std::string>& paths) {
  std::string line;
  for (const auto& path : paths) line += (line.empty() ? "" : " ") + path;
  return line;
}

struct Run {
  bool ok = false;
  double seconds = 0;
  double longest_wait = 0;  // of the main window's answers while the job ran
};

Run command_line_tool(const std::vector<std::string>& paths) {
  SetEnvironmentVariableW(L"PW", e2e::to_wide(password).c_str());
  std::wstring command = L"\"" + e2e::to_wide(e2e::windows_path(QUILLET_EXE)) + L"\" encrypt -q --pass env:PW " +
                         e2e::to_wide(joined(paths));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const double start = seconds_now();
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    return {};
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  Run run;
  run.seconds = seconds_now() - start;
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  run.ok = code == 0 && count_outputs(paths) == static_cast<int>(paths.size());
  return run;
}

Run file_page(const std::string& ravel, const std::vector<std::string>& paths) {
  e2e::registry::delete_key(settings_key);
  e2e::registry::write_string(settings_key, "firstrun", "1");
  auto app = e2e::App::start({.program = ravel, .arguments = joined(paths)});
  const auto main = app.window("Hushmark 3", 60'000);
  const auto list = main.by_class("SysListView32");
  const int rows = static_cast<int>(paths.size());
  if (!e2e::wait_until([&] { return list.list_row_count() == rows; }, 60'000)) return {};
  main.edit(0).set_text(password);
  main.edit(1).set_text(password);

  Run run;
  const double start = seconds_now();
  main.click_button("开始加解密");
  std::optional<e2e::MessageBoxWindow> box;
  while (!(box = app.find_message_box(0))) {
    const double asked = seconds_now();
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(main.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 30'000, &answer);
    run.longest_wait = std::max(run.longest_wait, seconds_now() - asked);
    if (seconds_now() - start > 1800 || !app.running()) return run;
    Sleep(50);
  }
  run.seconds = seconds_now() - start;
  const bool closing = box->text() == finished;
  box->ok();
  int done = 0;
  for (int row = 0; row < rows; ++row) done += list.list_cell(row, status_column) == encrypted ? 1 : 0;
  run.ok = closing && done == rows && count_outputs(paths) == rows;
  if (!run.ok) std::printf("the page: closing message %s, %d of %d rows %s\n", closing ? "right" : "WRONG", done, rows,
                           std::string(encrypted).c_str());
  main.click_label("退出");
  app.wait_exit(30'000);
  e2e::registry::delete_key(settings_key);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 2000;
  bool page_only = false;
  std::string ravel = RAVEL_EXE;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--page-only") {
      page_only = true;
    } else if (argument.starts_with("--ravel=")) {
      ravel = argument.substr(8);
    } else {
      count = std::clamp(std::atoi(argv[i]), 1, 2000);
    }
  }
  const std::string folder = "C:\\qb" + std::to_string(GetCurrentProcessId() % 1000);
  const auto paths = make_files(folder, count);

  Run tool;
  if (!page_only) {
    tool = command_line_tool(paths);
    std::printf("%d files of 1 KB, quillet.exe encrypt:   %s, %.2f s\n", count, tool.ok ? "ok" : "FAILED",
                tool.seconds);
    std::fflush(stdout);
    remove_outputs(paths);
  }
  const Run page = file_page(ravel, paths);
  std::printf("%d files of 1 KB, the file page's job:  %s, %.2f s; longest wait for the window %.3f s\n", count,
              page.ok ? "ok" : "FAILED", page.seconds, page.longest_wait);
  remove_outputs(paths);
  for (const auto& path : paths) e2e::delete_file(path);
  RemoveDirectoryW(e2e::to_wide(folder).c_str());
  if (page_only) return page.ok ? 0 : 1;
  const double ratio = page.seconds / tool.seconds;
  std::printf("time of the page / the tool: %.2f (at most 1.5)\n", ratio);
  return tool.ok && page.ok && ratio <= 1.5 ? 0 : 1;
}
