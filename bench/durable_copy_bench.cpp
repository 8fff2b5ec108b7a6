// quillet encrypt and decrypt of a 1 GiB file on a disk against `cp` of the same file followed by
// `sync` of the copy (so both end with their output on the disk, as quillet's does before it
// takes its name), in the same run, with quillet's peak resident memory. Five runs of each, in
// turns; the medians count. Targets: encryption at most 1.1 times the copy's time, decryption at
// most 1.15 times, a peak below 128 MiB. The file lives in QUILLET_BENCH_DIR (default: the
// system's temporary folder), which must be a disk, not /dev/shm. Exits 1 when a target is missed
// or the file does not come back. Given another quillet (an older build, say), its medians follow
// for comparison, from runs taken in the same turns.
//
//   build/native/bench/durable_copy_bench [runs] [OTHER-QUILLET]
#include "random_files.h"
#include "run_program.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::hash_file;

constexpr std::uint64_t file_size = std::uint64_t{1} << 30;
constexpr double encrypt_target = 1.1;
constexpr double decrypt_target = 1.15;
constexpr long memory_limit_kib = 128 * 1024;

struct Series {
  std::vector<double> seconds;
  long peak_kib = 0;
  bool ok = true;
  void add(const bench::Run& run) {
    seconds.push_back(run.seconds);
    peak_kib = std::max(peak_kib, run.peak_kib);
    ok = ok && run.ok;
  }
  [[nodiscard]] double median() const {
    auto sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string other = argc > 2 ? argv[2] : "";
  const fs::path folder = bench::work_folder("durable");
  const fs::path plain = folder / "one-gib.bin";
  const std::string nef = plain.string() + ".nef";
  const std::string copy = (folder / "copy.bin").string();
  const std::string copy_nef = (folder / "copy.bin.nef").string();
  const std::uint64_t hash = bench::write_random_file(plain, file_size);
  // Every command starts with its input in the cache: quillet's outputs leave the cache as they
  // reach the disk, cp's stay.
  const auto warm = [](const std::string& path) { (void)hash_file(path); };
  const auto cp_and_sync = [&warm](const std::string& from, const std::string& to) {
    warm(from);
    return bench::run_program({"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", from, to});
  };

  Series copy_plain, copy_encrypted, encrypt, decrypt, other_encrypt, other_decrypt;
  bool same = true;
  // Encrypts the plain file with quillet, decrypts it back, and checks what came back.
  const auto round_trip = [&](const std::string& quillet, Series& encrypted, Series& decrypted) {
    warm(plain.string());
    encrypted.add(bench::run_program({quillet, "encrypt", "--pass", "env:PW", plain.string()}));
    fs::remove(plain);
    warm(nef);
    decrypted.add(bench::run_program({quillet, "decrypt", "--pass", "env:PW", nef}));
    same = same && fs::exists(plain) && fs::file_size(plain) == file_size && hash_file(plain) == hash;
    fs::remove(nef);
  };
  for (int i = 0; i < runs; ++i) {
    copy_plain.add(cp_and_sync(plain.string(), copy));
    fs::remove(copy);
    round_trip(QUILLET_BINARY, encrypt, decrypt);
    if (!other.empty()) round_trip(other, other_encrypt, other_decrypt);
    (void)bench::run_program({QUILLET_BINARY, "encrypt", "--pass", "env:PW", plain.string()});
    copy_encrypted.add(cp_and_sync(nef, copy_nef));
    fs::remove(copy_nef);
    fs::remove(nef);
  }
  fs::remove_all(folder);

  const double encrypt_ratio = encrypt.median() / copy_plain.median();
  const double decrypt_ratio = decrypt.median() / copy_encrypted.median();
  std::printf("medians of %d runs in %s\n", runs, folder.parent_path().c_str());
  std::printf("encryption of 1 GiB: quillet %.2f s (peak %.1f MiB), cp + sync of the plain file %.2f s: ratio %.3f "
              "(target at most %.2f)\n",
              encrypt.median(), static_cast<double>(encrypt.peak_kib) / 1024, copy_plain.median(), encrypt_ratio,
              encrypt_target);
  std::printf("decryption of 1 GiB: quillet %.2f s (peak %.1f MiB), cp + sync of the encrypted file %.2f s: ratio "
              "%.3f (target at most %.2f)\n",
              decrypt.median(), static_cast<double>(decrypt.peak_kib) / 1024, copy_encrypted.median(), decrypt_ratio,
              decrypt_target);
  if (!other.empty()) {
    std::printf("%s: encryption %.2f s, ratio %.3f; decryption %.2f s, ratio %.3f\n", other.c_str(),
                other_encrypt.median(), other_encrypt.median() / copy_plain.median(), other_decrypt.median(),
                other_decrypt.median() / copy_encrypted.median());
  }
  const bool ok = copy_plain.ok && copy_encrypted.ok && encrypt.ok && decrypt.ok;
  if (!ok) std::printf("A RUN FAILED\n");
  if (!same) std::printf("quillet decrypt did NOT give the file back\n");
  const bool pass = ok && same && encrypt_ratio <= encrypt_target && decrypt_ratio <= decrypt_target &&
                    encrypt.peak_kib < memory_limit_kib && decrypt.peak_kib < memory_limit_kib;
  return pass ? 0 : 1;
}
