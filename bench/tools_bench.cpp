// The tools against coreutils on the same 1 GiB file, in the same run, the cache warm:
//   MD5 through file_md5 against md5sum: the ratio must be at most 1.0;
//   a split into 10240 KB pieces through split_file against split -b 10485760: at most 1.2.
// Each is timed three times and the fastest run counts. The file lives in QUILLET_BENCH_DIR
// (default: the system's temporary folder). Exits 1 when a ratio is above its target.
#include "platform/linux/linux_file_system.h"
#include "tools/file_md5.h"
#include "tools/file_split.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t file_size = 1ull << 30;
constexpr std::int64_t piece_size = 10'485'760;
constexpr int runs = 3;

double now_seconds() {
  // <chrono> cannot be compiled with the GBK execution character set (it holds a "µs" literal).
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double fastest(const std::function<bool()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double start = now_seconds();
    if (!work()) return -1;
    best = std::min(best, now_seconds() - start);
  }
  return best;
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
  const char* dir = std::getenv("QUILLET_BENCH_DIR");
  const fs::path root = fs::path(dir ? dir : fs::temp_directory_path().string()) / ("quillet-tools-bench-" + std::to_string(getpid()));
  fs::create_directories(root / "ours");
  fs::create_directories(root / "coreutils");
  const fs::path source = root / "source.bin";
  make_file(source);
  quillet::platform::LinuxFileSystem files;
  int status = 0;

  std::string ours_digest;
  (void)shell("md5sum '" + source.string() + "' >/dev/null");  // warms the cache
  const double md5 = fastest([&] {
    const auto result = quillet::tools::file_md5(files, source.string());
    if (const auto* digest = std::get_if<std::string>(&result)) ours_digest = *digest;
    return std::holds_alternative<std::string>(result);
  });
  const double md5sum = fastest([&] { return shell("md5sum '" + source.string() + "' >/dev/null"); });
  const double md5_ratio = md5 / md5sum;
  std::printf("MD5 of 1 GiB: file_md5 %.3f s, md5sum %.3f s, ratio %.3f (target at most 1.0)\n", md5, md5sum, md5_ratio);
  if (md5 < 0 || md5_ratio > 1.0) status = 1;

  const std::string out = (root / "ours").string();
  const double split = fastest([&] {
    return std::holds_alternative<quillet::tools::SplitDone>(
        quillet::tools::split_file(files, source.string(), out, piece_size));
  });
  const double coreutils = fastest(
      [&] { return shell("cd '" + (root / "coreutils").string() + "' && split -b 10485760 '" + source.string() + "'"); });
  const double split_ratio = split / coreutils;
  std::printf("split of 1 GiB into 10240 KB pieces: split_file %.3f s, split -b %.3f s, ratio %.3f (target at most 1.2)\n",
              split, coreutils, split_ratio);
  if (split < 0 || split_ratio > 1.2) status = 1;

  fs::remove_all(root);
  return status;
}
