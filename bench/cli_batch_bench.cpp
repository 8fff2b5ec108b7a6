// quillet encrypt and decrypt of 2,000 files of 1 KB in one command, on a disk, against the same
// files copied one after another with each copy flushed to the disk (as quillet flushes each
// output before it takes its name), in the same run. quillet works on several files at once, so
// it takes at most 0.75 times the copy's time. Three rounds, in turns with the copy; the medians
// count. Given another quillet (an older build, say), its times follow for comparison. The files
// live in QUILLET_BENCH_DIR (default: the system's temporary folder, which should be a disk).
// Exits 1 when a ratio is above its target or a file does not come back.
//
//   build/native/bench/cli_batch_bench [OTHER-QUILLET]
#include "random_files.h"
#include "run_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int file_count = 2000;
constexpr std::size_t file_size = 1024;
constexpr int rounds = 3;
constexpr double target_ratio = 0.75;

std::string contents(int i) {
  std::string bytes(file_size, '\0');
  std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 1;
  for (auto& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Copies each file to path + ".copy", flushed to the disk, one after another; then removes the copies.
bench::Run durable_copies(const std::vector<std::string>& paths) {
  return bench::run_in_child([&] {
    std::vector<char> buffer(file_size * 4);
    for (const auto& path : paths) {
      const int in = open(path.c_str(), O_RDONLY);
      const int out = open((path + ".copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0) return false;
      const ssize_t got = read(in, buffer.data(), buffer.size());
      const bool ok = got >= 0 && write(out, buffer.data(), static_cast<std::size_t>(got)) == got && fsync(out) == 0;
      close(in);
      close(out);
      if (!ok) return false;
    }
    for (const auto& path : paths) fs::remove(path + ".copy");
    return true;
  });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Times {
  std::vector<double> encrypt, decrypt;
};

// Encrypts the files with quillet, removes them, decrypts them back and removes the encrypted ones.
bool round_trip(const std::string& quillet, const std::vector<std::string>& paths, Times& times) {
  std::vector<std::string> encrypt{quillet, "encrypt", "-q", "--pass", "env:PW"};
  std::vector<std::string> decrypt{quillet, "decrypt", "-q", "--pass", "env:PW"};
  encrypt.insert(encrypt.end(), paths.begin(), paths.end());
  for (const auto& path : paths) decrypt.push_back(path + ".nef");
  const auto encrypted = bench::run_program(encrypt);
  times.encrypt.push_back(encrypted.seconds);
  for (const auto& path : paths) fs::remove(path);
  const auto decrypted = bench::run_program(decrypt);
  times.decrypt.push_back(decrypted.seconds);
  bool same = true;
  for (int i = 0; i < file_count; ++i) {
    std::ifstream in(paths[static_cast<std::size_t>(i)], std::ios::binary);
    same = same && std::string(std::istreambuf_iterator<char>(in), {}) == contents(i);
    fs::remove(paths[static_cast<std::size_t>(i)] + ".nef");
  }
  return encrypted.ok && decrypted.ok && same;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string other = argc > 1 ? argv[1] : "";
  const fs::path root = bench::work_folder("batch");
  std::vector<std::string> paths;
  for (int i = 0; i < file_count; ++i) {
    paths.push_back((root / ("f" + std::to_string(i) + ".txt")).string());
    std::ofstream(paths.back(), std::ios::binary) << contents(i);
  }

  std::vector<double> copies;
  Times ours, theirs;
  bool ok = true;
  for (int r = 0; r < rounds; ++r) {
    const auto copied = durable_copies(paths);
    ok = ok && copied.ok;
    copies.push_back(copied.seconds);
    ok = round_trip(QUILLET_BINARY, paths, ours) && ok;
    if (!other.empty()) ok = round_trip(other, paths, theirs) && ok;
  }
  fs::remove_all(root);

  const double copy = median(copies);
  std::printf("%d files of %zu bytes in %s, medians of %d rounds: durable copies one after another %.3f s\n",
              file_count, file_size, root.parent_path().c_str(), rounds, copy);
  const auto line = [copy](const char* who, const char* what, const std::vector<double>& seconds) {
    std::printf("  %s %s: %.3f s, ratio %.3f\n", who, what, median(seconds), median(seconds) / copy);
  };
  line("quillet", "encrypt", ours.encrypt);
  line("quillet", "decrypt", ours.decrypt);
  if (!other.empty()) {
    line(other.c_str(), "encrypt", theirs.encrypt);
    line(other.c_str(), "decrypt", theirs.decrypt);
  }
  const bool fast = median(ours.encrypt) / copy <= target_ratio && median(ours.decrypt) / copy <= target_ratio;
  std::printf("target: ratio at most %.2f%s\n", target_ratio, ok ? "" : " (A RUN FAILED OR A FILE DID NOT COME BACK)");
  return ok && fast ? 0 : 1;
}
