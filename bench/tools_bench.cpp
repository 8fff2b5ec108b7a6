// The tools against coreutils on the same 1 GiB file, in the same run, the cache warm:
//   MD5 through file_md5 against md5sum: the ratio must be at most 1.0;
//   a split into 10240 KB pieces through split_file against split -b 10485760: at most 1.2.
// Each is timed five times, in turns with its reference, and the fastest run counts. The file lives in QUILLET_BENCH_DIR
// (default: the system's temporary folder). Exits 1 when a ratio is above its target.
#include "platform/linux/linux_file_system.h"
#include "random_files.h"
#include "tools/file_md5.h"
#include "tools/file_split.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t file_size = 1ull << 30;
constexpr std::int64_t piece_size = 10'485'760;
constexpr int runs = 5;

// Processor time (user and system) used so far by this process and by its waited-for children.
double cpu_seconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double now_seconds() {
  // <chrono> cannot be compiled with the GBK execution character set (it holds a "µs" literal).
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Times {
  double wall = 1e30;  // the fastest run's elapsed time
  double cpu = 1e30;   // the least processor time of a run
};

// Several runs of each, taken in turns so that a change in the machine's load falls on both
// alike. The reference runs as a child process. Wall times of -1 when a run failed.
std::pair<Times, Times> fastest_of_both(const std::function<bool()>& ours, const std::function<bool()>& reference) {
  Times a;
  Times b;
  for (int i = 0; i < runs; ++i) {
    double start = now_seconds();
    double cpu = cpu_seconds(RUSAGE_SELF);
    if (!ours()) return {{-1, -1}, {-1, -1}};
    a.wall = std::min(a.wall, now_seconds() - start);
    a.cpu = std::min(a.cpu, cpu_seconds(RUSAGE_SELF) - cpu);
    start = now_seconds();
    cpu = cpu_seconds(RUSAGE_CHILDREN);
    if (!reference()) return {{-1, -1}, {-1, -1}};
    b.wall = std::min(b.wall, now_seconds() - start);
    b.cpu = std::min(b.cpu, cpu_seconds(RUSAGE_CHILDREN) - cpu);
  }
  return {a, b};
}

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

void make_file(const fs::path& path) {
  std::vector<char> block(1 << 20);
  std::uint32_t x = 12345;
  std::ofstream out(path, std::ios::binary);
  for (std::size_t done = 0; done < file_size; done += block.size()) {
    for (auto& c : block) {
      x = x * 1664525u + 1013904223u;
      c = static_cast<char>(x >> 24);
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

}  // namespace

int main() {
  const fs::path root = bench::work_folder("tools");
  fs::create_directories(root / "ours");
  fs::create_directories(root / "coreutils");
  const fs::path source = root / "source.bin";
  make_file(source);
  quillet::platform::LinuxFileSystem files;
  int status = 0;

  (void)shell("md5sum '" + source.string() + "' >/dev/null");  // warms the cache
  const auto [md5, md5sum] = fastest_of_both(
      [&] { return std::holds_alternative<std::string>(quillet::tools::file_md5(files, source.string())); },
      [&] { return shell("md5sum '" + source.string() + "' >/dev/null"); });
  const double md5_ratio = md5.wall / md5sum.wall;
  std::printf("MD5 of 1 GiB: file_md5 %.3f s (%.3f s processor), md5sum %.3f s (%.3f s), ratio %.3f (target at most 1.0)\n",
              md5.wall, md5.cpu, md5sum.wall, md5sum.cpu, md5_ratio);
  if (md5.wall < 0 || md5_ratio > 1.0) status = 1;

  const std::string out = (root / "ours").string();
  const auto [split, coreutils] = fastest_of_both(
      [&] {
        return std::holds_alternative<quillet::tools::SplitDone>(
            quillet::tools::split_file(files, source.string(), out, piece_size));
      },
      [&] { return shell("cd '" + (root / "coreutils").string() + "' && split -b 10485760 '" + source.string() + "'"); });
  const double split_ratio = split.wall / coreutils.wall;
  std::printf("split of 1 GiB into 10240 KB pieces: split_file %.3f s (%.3f s processor), split -b %.3f s (%.3f s), "
              "ratio %.3f (target at most 1.2)\n",
              split.wall, split.cpu, coreutils.wall, coreutils.cpu, split_ratio);
  if (split.wall < 0 || split_ratio > 1.2) status = 1;

  fs::remove_all(root);
  return status;
}
