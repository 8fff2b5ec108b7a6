// Viewing a log of 1,000,000 lines (about 50 MB) on the log page, from reading the file to the
// cells of the first screen of rows, against awk -F'|' 'NF==4 {n++}' counting the lines of four
// fields in the same file. Both read from a warm cache; the fastest of several runs counts. The
// machine is shared, so the ratio is taken of processor time (user and system), which other
// programs' load does not stretch; the wall-clock times are printed beside it. Exits 1 when the
// viewer takes more than half of awk's time.
#include "log/activity_log.h"
#include "log/log_view.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_file_system.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int log_lines = 1'000'000;
constexpr int runs = 5;
constexpr int first_screen_rows = 30;
constexpr double target = 0.5;

struct Times {
  double wall = 1e9;
  double processor = 1e9;
  void keep_fastest(const Times& other) {
    wall = std::min(wall, other.wall);
    processor = std::min(processor, other.processor);
  }
};

double seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }
double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// <chrono> cannot be compiled with the GBK execution character set (it holds a "µs" literal).
double now_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return seconds(now);
}

double own_processor_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return seconds(now);
}

// Lines as the program writes them: every category, paths and text excerpts in GBK.
void write_log(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  std::string line;
  for (int i = 0; i < log_lines; ++i) {
    const std::string n = std::to_string(100000 + i % 900000);
    switch (i % 10) {
      case 0: line = "b|2017年3月5日|加密文本\"项目进度" + n.substr(0, 4) + "...\"|已成功\r\n"; break;
      case 1: line = "c|2017年3月5日|E:\\视频\\片段" + n + ".avi|分割成功\r\n"; break;
      case 2: line = "d|2017年3月5日|退出时记住当前选项卡|已选中\r\n"; break;
      default: line = "a|2017年3月5日|D:\\资料\\文件" + n + ".doc|加密成功\r\n"; break;
    }
    out << line;
  }
}

// The viewer's work up to the rows the list asks for first.
// The listing stays shown until the next view, as on the page.
Times view_once(quillet::log::LogLister& lister, const quillet::log::ActivityLog& log,
                quillet::log::LogListing& shown) {
  const double start = now_seconds();
  const double start_processor = own_processor_seconds();
  shown = {};  // the list lets go of the rows it showed
  shown = lister.view(log, quillet::log::LogFilter::all);
  const quillet::log::LogListing& listing = shown;
  std::size_t bytes = 0;
  for (int row = 0; row < std::min(first_screen_rows, listing.rows->row_count()); ++row) {
    for (int column = 0; column < 3; ++column) bytes += listing.rows->cell(row, column).size();
  }
  const Times elapsed{now_seconds() - start, own_processor_seconds() - start_processor};
  if (bytes == 0) shown.rows = nullptr;
  return elapsed;
}

// Negative times when awk did not run.
Times awk_once(const fs::path& path) {
  const double start = now_seconds();
  // Spawned, not forked: a fork would make every page of this process copy-on-write, and the
  // next view would pay for copying them.
  std::string program = "awk", separator = "-F|", script = "NF==4 {n++}", file = path.string();
  char* argv[] = {program.data(), separator.data(), script.data(), file.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "awk", nullptr, nullptr, argv, environ) != 0) return {-1, -1};
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const Times elapsed{now_seconds() - start, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : Times{-1, -1};
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("quillet-log-view-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / "remenber.log";
  write_log(path);

  quillet::platform::LinuxFileSystem files;
  quillet::platform::LinuxClock clock;
  quillet::log::ActivityLog log(files, clock, folder.string());

  quillet::log::LogLister lister;
  quillet::log::LogListing shown;
  Times view_best;
  Times awk_best;
  bool awk_ok = true;
  // The first view of a session also takes the memory that later views use again.
  const Times first_view = view_once(lister, log, shown);  // and warms the cache
  (void)awk_once(path);
  for (int run = 0; run < runs; ++run) {
    view_best.keep_fastest(view_once(lister, log, shown));
    const Times awk = awk_once(path);
    awk_ok = awk_ok && awk.wall >= 0;
    awk_best.keep_fastest(awk);
  }
  const auto size = fs::file_size(path);
  fs::remove_all(folder);

  const std::size_t listed = shown.rows ? static_cast<std::size_t>(shown.rows->row_count()) : 0;
  std::printf("log of %d lines, %.1f MB, %zu rows listed\n", log_lines, static_cast<double>(size) / 1e6, listed);
  std::printf("first view: %.1f ms processor, %.1f ms wall\n", first_view.processor * 1e3, first_view.wall * 1e3);
  std::printf("viewer: %.1f ms processor, %.1f ms wall\n", view_best.processor * 1e3, view_best.wall * 1e3);
  std::printf("awk -F'|' 'NF==4 {n++}': %.1f ms processor, %.1f ms wall\n", awk_best.processor * 1e3,
              awk_best.wall * 1e3);
  if (!awk_ok || listed != static_cast<std::size_t>(log_lines)) {
    std::printf("FAILED: %s\n", awk_ok ? "not every line was listed" : "awk did not run");
    return 1;
  }
  const double ratio = view_best.processor / awk_best.processor;
  std::printf("viewer / awk: %.3f (target at most %.1f)\n", ratio, target);
  return ratio <= target ? 0 : 1;
}
