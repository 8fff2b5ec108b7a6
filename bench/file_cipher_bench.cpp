// quillet encrypt and decrypt of a 1 GiB file against `openssl enc -des-ecb -nopad` doing the same
// to the same file, in one run, with quillet's peak resident memory. Each command runs a few times
// (alternating with the other) and its fastest run counts. Exits 1 when quillet is less than 12
// times as fast either way, peaks at 128 MiB or more, or does not give the file back.
//
// The files live in /dev/shm when there is one: quillet flushes its output to the disk before
// it replaces the target and openssl does not, so on a disk the run would time the disk.
//
//   build/native/bench/file_cipher_bench [runs]
#include "random_files.h"
#include "run_program.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t file_size = std::uint64_t{1} << 30;
constexpr double target_speed_up = 12;
constexpr long memory_limit_kib = 128 * 1024;

using bench::hash_file;
using bench::Run;


// Keeps the fastest of several runs, the least processor time and the highest peak; any failed
// run fails the whole.
struct Best {
  Run best{true, 1e30, 1e30, 0};
  void add(const Run& r) {
    best.ok = best.ok && r.ok;
    best.seconds = std::min(best.seconds, r.seconds);
    best.cpu_seconds = std::min(best.cpu_seconds, r.cpu_seconds);
    best.peak_kib = std::max(best.peak_kib, r.peak_kib);
  }
};

fs::path scratch_folder() {
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::is_directory(shm) && access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
  return base / ("quillet-file-bench-" + std::to_string(getpid()));
}

// The speed-up is the ratio of elapsed times. The ratio of processor times follows for
// information: on a busy machine, where a program gets no more processor time for running on more
// threads, the elapsed ratio tends to it.
void report(const char* what, const Best& quillet, const Best& openssl, bool& pass) {
  const double speed_up = openssl.best.seconds / quillet.best.seconds;
  std::printf("%s of 1 GiB: quillet %.2f s (peak %.1f MiB), openssl %.2f s: %.1f times as fast%s\n", what,
              quillet.best.seconds, static_cast<double>(quillet.best.peak_kib) / 1024, openssl.best.seconds, speed_up,
              quillet.best.ok && openssl.best.ok ? "" : " (A RUN FAILED)");
  std::printf("  processor time: quillet %.2f s, openssl %.2f s: %.1f times less\n", quillet.best.cpu_seconds,
              openssl.best.cpu_seconds, openssl.best.cpu_seconds / quillet.best.cpu_seconds);
  pass = pass && quillet.best.ok && openssl.best.ok && speed_up >= target_speed_up &&
         quillet.best.peak_kib < memory_limit_kib;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path folder = scratch_folder();
  fs::create_directories(folder);
  const fs::path plain = folder / "one-gib.bin";
  const std::string nef = plain.string() + ".nef";
  const std::string des = (folder / "openssl.des").string();
  const std::string back = (folder / "openssl.back").string();
  const std::uint64_t hash = bench::write_random_file(plain, file_size);
  const std::vector<std::string> openssl{"openssl", "enc", "-provider", "legacy", "-provider", "default",
                                         "-des-ecb", "-nopad", "-K", "133457799BBCDFF1"};
  const auto with = [](std::vector<std::string> command, std::vector<std::string> more) {
    command.insert(command.end(), more.begin(), more.end());
    return command;
  };

  Best quillet_encrypt, quillet_decrypt, openssl_encrypt, openssl_decrypt;
  bool same = true;
  for (int i = 0; i < runs; ++i) {
    openssl_encrypt.add(bench::run_program(with(openssl, {"-in", plain.string(), "-out", des})));
    quillet_encrypt.add(bench::run_program({QUILLET_BINARY, "encrypt", "--pass", "env:PW", plain.string()}));
    openssl_decrypt.add(bench::run_program(with(openssl, {"-d", "-in", des, "-out", back})));
    fs::remove(back);
    fs::remove(des);
    fs::remove(plain);
    quillet_decrypt.add(bench::run_program({QUILLET_BINARY, "decrypt", "--pass", "env:PW", nef}));
    same = same && fs::exists(plain) && fs::file_size(plain) == file_size && hash_file(plain) == hash;
    fs::remove(nef);
  }
  fs::remove_all(folder);

  bool pass = same;
  std::printf("fastest of %d runs each, in %s\n", runs, folder.parent_path().c_str());
  report("encryption", quillet_encrypt, openssl_encrypt, pass);
  report("decryption", quillet_decrypt, openssl_decrypt, pass);
  if (!same) std::printf("quillet decrypt did NOT give the file back\n");
  std::printf("targets: at least %.0f times as fast, peak below %ld MiB\n", target_speed_up, memory_limit_kib / 1024);
  return pass ? 0 : 1;
}
