// Peak resident memory of quillet encrypting and decrypting a 1 GiB file (sparse, so nothing
// large is written to make it). The file cipher holds one chunk buffer whatever the file size, so
// the peak must stay below 64 MiB. Exits 1 when it does not.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr long limit_kib = 64 * 1024;

struct Measure {
  bool ok;
  long peak_kib;
  double seconds;
};

double now_seconds() {
  // <chrono> cannot be compiled with the GBK execution character set (it holds a "µs" literal).
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs quillet with arguments and the password in PW; reports its own peak resident memory.
Measure run_quillet(const std::vector<std::string>& arguments) {
  const double start = now_seconds();
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(QUILLET_BINARY)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    setenv("PW", "benchmark password", 1);
    execv(QUILLET_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss, now_seconds() - start};
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("quillet-memory-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path plain = folder / "one-gib.bin";
  { std::FILE* file = std::fopen(plain.c_str(), "wb"); std::fclose(file); }
  fs::resize_file(plain, std::uintmax_t{1} << 30);

  const Measure encrypt = run_quillet({"encrypt", "--pass", "env:PW", plain.string()});
  fs::remove(plain);
  const Measure decrypt = run_quillet({"decrypt", "--pass", "env:PW", plain.string() + ".nef"});
  const bool same_size = fs::exists(plain) && fs::file_size(plain) == std::uintmax_t{1} << 30;
  fs::remove_all(folder);

  std::printf("quillet encrypt of 1 GiB: %s, peak %.1f MiB, %.1f s\n", encrypt.ok ? "ok" : "FAILED",
              static_cast<double>(encrypt.peak_kib) / 1024, encrypt.seconds);
  std::printf("quillet decrypt of 1 GiB: %s, peak %.1f MiB, %.1f s\n", decrypt.ok && same_size ? "ok" : "FAILED",
              static_cast<double>(decrypt.peak_kib) / 1024, decrypt.seconds);
  std::printf("limit: below %ld MiB\n", limit_kib / 1024);
  const bool pass = encrypt.ok && decrypt.ok && same_size && encrypt.peak_kib < limit_kib && decrypt.peak_kib < limit_kib;
  return pass ? 0 : 1;
}
