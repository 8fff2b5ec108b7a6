// Strong-format encryption and decryption of a 1 GiB file by the file cipher, against `cp` of the
// same file and the compatible format's encryption and decryption, in one run. Each runs in a
// process of its own a few times (alternating with the others) and its fastest run counts; the
// strong runs include their one Argon2id derivation, which is also timed alone, and the speed
// that counts leaves it out: a job pays it once, however many files it works through. Exits 1
// when the strong format is less than half as fast as cp either way, peaks at 128 MiB plus the
// 64 MiB of the derivation or more, or does not give the file back.
//
// The files live in /dev/shm when there is one, as in file_cipher_bench: the file cipher flushes
// its output to the disk and cp does not.
//
//   build/native/bench/strong_file_bench [runs]
#include "random_files.h"
#include "run_program.h"

#include "format/file_cipher.h"
#include "format/strong_format.h"
#include "crypto/argon2.h"
#include "crypto/key_texts.h"
#include "platform/linux/linux_file_system.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quillet::format::EncryptionFormat;

constexpr std::uint64_t file_size = std::uint64_t{1} << 30;
constexpr double least_speed = 0.5;                   // of cp's
constexpr long memory_limit_kib = (128 + 64) * 1024;  // buffers and the derivation

struct Best {
  bench::Run best{true, 1e30, 1e30, 0};
  void add(const bench::Run& r) {
    best.ok = best.ok && r.ok;
    best.seconds = std::min(best.seconds, r.seconds);
    best.cpu_seconds = std::min(best.cpu_seconds, r.cpu_seconds);
    best.peak_kib = std::max(best.peak_kib, r.peak_kib);
  }
};

bool same_files(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> p(1 << 23), q(1 << 23);
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) return false;
  }
  return !x && !y;
}

fs::path scratch_folder() {
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::is_directory(shm) && access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
  return base / ("quillet-strong-bench-" + std::to_string(getpid()));
}

bool encrypt(EncryptionFormat format, const fs::path& from, const fs::path& to) {
  quillet::platform::LinuxFileSystem files;
  const std::string seed = quillet::crypto::default_key_texts().key_seed;
  const quillet::format::FileCipherServices services{files, seed, {}, format};
  return !quillet::format::encrypt_file(services, from.string(), to.string(), "benchmark password");
}

bool decrypt(const fs::path& from, const fs::path& to) {
  quillet::platform::LinuxFileSystem files;
  const std::string seed = quillet::crypto::default_key_texts().key_seed;
  quillet::format::StrongKeyCache keys;
  const quillet::format::FileCipherServices services{files, seed, {}, EncryptionFormat::compatible, &keys};
  const auto check = quillet::format::check_file_password(services, from.string(), "benchmark password");
  const int* count = std::get_if<int>(&check);
  return count && !quillet::format::decrypt_file(services, from.string(), to.string(), "benchmark password", *count);
}

void report(const char* what, const Best& strong, const Best& reference, const char* name, double derivation,
            bool gated, bool& pass) {
  const double speed = reference.best.seconds / std::max(0.001, strong.best.seconds - derivation);
  std::printf("%s of 1 GiB: strong %.2f s (peak %.1f MiB), %s %.2f s: %.2f times its speed without the derivation, "
              "%.2f with it%s\n",
              what, strong.best.seconds, static_cast<double>(strong.best.peak_kib) / 1024, name, reference.best.seconds,
              speed, reference.best.seconds / strong.best.seconds,
              strong.best.ok && reference.best.ok ? "" : " (A RUN FAILED)");
  std::printf("  processor time: strong %.2f s, %s %.2f s\n", strong.best.cpu_seconds, name,
              reference.best.cpu_seconds);
  pass = pass && strong.best.ok && reference.best.ok && strong.best.peak_kib < memory_limit_kib &&
         (!gated || speed >= least_speed);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path folder = scratch_folder();
  fs::create_directories(folder);
  const fs::path plain = folder / "plain", copy = folder / "copy", back = folder / "back";
  const fs::path strong = folder / "strong.nef", compatible = folder / "compatible.nef";
  (void)bench::write_random_file(plain, file_size);

  Best cp_runs, strong_encrypt, strong_decrypt, compatible_encrypt, compatible_decrypt, derivation;
  bool same = true;
  for (int i = 0; i < runs; ++i) {
    cp_runs.add(bench::run_program({"cp", plain.string(), copy.string()}));
    fs::remove(copy);
    derivation.add(bench::run_in_child([] {
      const quillet::format::strong::Salt salt{};
      return quillet::crypto::argon2id("benchmark password", salt, quillet::format::strong::written_cost).has_value();
    }));
    strong_encrypt.add(bench::run_in_child([&] { return encrypt(EncryptionFormat::strong, plain, strong); }));
    strong_decrypt.add(bench::run_in_child([&] { return decrypt(strong, back); }));
    same = same && same_files(plain, back);
    fs::remove(back);
    fs::remove(strong);
    compatible_encrypt.add(bench::run_in_child([&] { return encrypt(EncryptionFormat::compatible, plain, compatible); }));
    compatible_decrypt.add(bench::run_in_child([&] { return decrypt(compatible, back); }));
    fs::remove(back);
    fs::remove(compatible);
  }
  fs::remove_all(folder);

  bool pass = same;
  const auto cost = quillet::format::strong::written_cost;
  std::printf("fastest of %d runs each, in %s\n", runs, folder.parent_path().c_str());
  std::printf("one Argon2id derivation (%u KiB, %u passes, %u lanes): %.2f s, peak %.1f MiB\n", cost.memory_kib,
              cost.passes, cost.lanes, derivation.best.seconds, static_cast<double>(derivation.best.peak_kib) / 1024);
  const double kdf = derivation.best.seconds;
  report("encryption", strong_encrypt, cp_runs, "cp", kdf, true, pass);
  report("decryption", strong_decrypt, cp_runs, "cp", kdf, true, pass);
  report("encryption", strong_encrypt, compatible_encrypt, "compatible", kdf, false, pass);
  report("decryption", strong_decrypt, compatible_decrypt, "compatible", kdf, false, pass);
  if (!same) std::printf("strong decryption did NOT give the file back\n");
  std::printf("targets: at least %.1f times cp's speed, peak below %ld MiB\n", least_speed, memory_limit_kib / 1024);
  return pass ? 0 : 1;
}
