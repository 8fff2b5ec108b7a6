// quillet md5 of two 512 MiB files against md5sum of both, one after the other, in the same run
// with the cache warm: quillet works on both files at once, so on two or more free cores it takes
// at most 0.6 times md5sum's time. Each command runs five times, in turns with the other; the
// medians count, and the ratio of processor times follows for information. The files live in
// QUILLET_BENCH_DIR (default: the system's temporary folder). Exits 1 when the ratio is above its
// target or a digest differs. Given another quillet (an older build, say), its median follows, from
// runs taken in the same turns.
//
//   build/native/bench/md5_files_bench [OTHER-QUILLET]
#include "random_files.h"
#include "run_program.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t file_size = std::uint64_t{512} << 20;
constexpr int runs = 5;
constexpr double target_ratio = 0.6;

void make_file(const fs::path& path, std::uint32_t seed) {
  std::vector<char> block(1 << 20);
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t done = 0; done < file_size; done += block.size()) {
    for (auto& c : block) {
      seed = seed * 1664525u + 1013904223u;
      c = static_cast<char>(seed >> 24);
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The output of a command, for comparing the digests.
std::string output_of(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string other = argc > 1 ? argv[1] : "";
  const fs::path root = bench::work_folder("md5");
  const std::string a = (root / "a.bin").string();
  const std::string b = (root / "b.bin").string();
  make_file(a, 1);
  make_file(b, 2);
  const std::vector<std::string> ours{QUILLET_BINARY, "md5", a, b};
  const std::vector<std::string> theirs{"md5sum", a, b};
  (void)bench::run_program(theirs);  // warms the cache
  const bool same = output_of(std::string(QUILLET_BINARY) + " md5 '" + a + "' '" + b + "'") ==
                    output_of("md5sum '" + a + "' '" + b + "'");

  std::vector<double> quillet_wall, quillet_cpu, md5sum_wall, md5sum_cpu, other_wall;
  bool ok = true;
  for (int i = 0; i < runs; ++i) {
    const auto q = bench::run_program(ours);
    const auto m = bench::run_program(theirs);
    ok = ok && q.ok && m.ok;
    quillet_wall.push_back(q.seconds);
    quillet_cpu.push_back(q.cpu_seconds);
    md5sum_wall.push_back(m.seconds);
    md5sum_cpu.push_back(m.cpu_seconds);
    if (!other.empty()) other_wall.push_back(bench::run_program({other, "md5", a, b}).seconds);
  }
  fs::remove_all(root);

  const double ratio = median(quillet_wall) / median(md5sum_wall);
  std::printf("MD5 of two 512 MiB files, medians of %d runs: quillet md5 %.3f s (%.3f s processor), md5sum %.3f s "
              "(%.3f s), ratio %.3f (target at most %.1f)%s%s\n",
              runs, median(quillet_wall), median(quillet_cpu), median(md5sum_wall), median(md5sum_cpu), ratio,
              target_ratio, ok ? "" : " (A RUN FAILED)", same ? "" : " (THE DIGESTS DIFFER)");
  if (!other.empty()) {
    std::printf("%s md5: %.3f s, ratio %.3f\n", other.c_str(), median(other_wall), median(other_wall) / median(md5sum_wall));
  }
  return ok && same && ratio <= target_ratio ? 0 : 1;
}
