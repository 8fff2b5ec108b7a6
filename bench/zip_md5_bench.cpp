// quillet's compression and MD5 commands against the common tools, in one run, on 1 GiB files:
//   quillet encrypt --zip of incompressible data and of text against pigz -6 of the same file on
//     the same cores: no slower, and the .nez file (the archive, encrypted) within 1 % of the
//     archive of zip -6 (whose time is shown too);
//   quillet md5 against md5sum: not slower.
// Each command runs a few times, in turns with its reference, and its fastest run counts. The
// .nez files are decrypted once at the end and must give the files back. The files live in
// /dev/shm when there is one, so that the disk is not timed. Exits 1 when a target is missed.
//
//   build/native/bench/zip_md5_bench [runs]
#include "random_files.h"
#include "run_program.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

struct Best {
  bool ok = true;
  double seconds = 1e30;  // the fastest run
  double cpu_seconds = 1e30;
  long peak_kib = 0;
};

// Runs a program with the password in PW and its output thrown away; keeps the fastest run in best.
void run(const std::vector<std::string>& command, Best& best) {
  const bench::Run run = bench::run_program(command);
  best.ok = best.ok && run.ok;
  best.seconds = std::min(best.seconds, run.seconds);
  best.cpu_seconds = std::min(best.cpu_seconds, run.cpu_seconds);
  best.peak_kib = std::max(best.peak_kib, run.peak_kib);
}

struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  }
};

void write_random_file(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  Random random;
  std::vector<std::uint64_t> words(1 << 19);
  for (std::uint64_t done = 0; done < file_size; done += words.size() * 8) {
    for (auto& w : words) w = random.next();
    std::fwrite(words.data(), 8, words.size(), file);
  }
  std::fclose(file);
}

// Prose-like text: words of letters drawn with their frequencies in English, the words drawn with
// the skewed frequencies of real words (word i of 20000 with weight 1 / (i + 1)), in lines and
// paragraphs, with a number now and then. zip -6 takes it to about 0.45 of its size.
void write_text_file(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  Random random;
  const auto table_of = [](const std::vector<double>& weights) {
    // 65536 draws, each weight taking its share of them.
    std::vector<double> cumulative;
    double total = 0;
    for (const double w : weights) cumulative.push_back(total += w);
    std::vector<std::uint16_t> draws(65536);
    for (std::size_t u = 0; u < draws.size(); ++u) {
      const double at = (static_cast<double>(u) + 0.5) / static_cast<double>(draws.size()) * total;
      draws[u] = static_cast<std::uint16_t>(std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
    }
    return draws;
  };
  const std::string letters = "etaoinshrdlcumwfgypbvkjxqz";
  const auto letter_draw = table_of({12.7, 9.1, 8.2, 7.5, 7.0, 6.7, 6.3, 6.1, 6.0, 4.3, 4.0, 2.8, 2.8, 2.4, 2.4, 2.2, 2.0,
                                     2.0, 1.9, 1.5, 1.0, 0.8, 0.15, 0.15, 0.1, 0.07});
  std::vector<std::string> vocabulary;
  std::vector<double> word_weights;
  for (int i = 0; i < 20000; ++i) {
    std::string word;
    const std::uint64_t length = 2 + std::min(random.next() % 7, random.next() % 11);
    while (word.size() < length) word += letters[letter_draw[random.next() & 0xFFFF]];
    vocabulary.push_back(word);
    word_weights.push_back(1.0 / (i + 1));
  }
  const auto draw = table_of(word_weights);
  std::string out;
  std::size_t line = 0;
  for (std::uint64_t written = 0; written < file_size;) {
    const std::uint64_t r = random.next();
    std::string word = r % 41 == 0 ? std::to_string(r >> 40 & 0xFFFF) : vocabulary[draw[r >> 16 & 0xFFFF]];
    if (r % 11 == 0) word += r % 3 == 0 ? "," : ".";
    if (line + word.size() > 72) {
      out += r % 9 == 0 ? "\r\n\r\n" : "\r\n";
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out += word;
    line += word.size();
    if (out.size() >= (1u << 20)) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), file_size - written));
      std::fwrite(out.data(), 1, n, file);
      written += n;
      out.clear();
    }
  }
  std::fclose(file);
}

fs::path scratch_folder() {
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::is_directory(shm) && access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
  return base / ("quillet-zip-bench-" + std::to_string(getpid()));
}

struct Compression {
  Best quillet;
  Best zip;
  Best pigz;
  std::uintmax_t nez_size = 0;
  std::uintmax_t zip_size = 0;
  bool given_back = false;
};

Compression compare_compression(const fs::path& file, int runs) {
  Compression c;
  const fs::path nez = file.string() + ".nez";
  const fs::path archive = file.string() + ".zip";
  for (int i = 0; i < runs; ++i) {
    fs::remove(archive);
    run({"zip", "-6", "-q", "-j", archive.string(), file.string()}, c.zip);
    run({"pigz", "-6", "-k", "-f", file.string()}, c.pigz);
    fs::remove(file.string() + ".gz");
    fs::remove(nez);
    run({QUILLET_BINARY, "encrypt", "--zip", "--pass", "env:PW", file.string()}, c.quillet);
  }
  c.zip_size = fs::exists(archive) ? fs::file_size(archive) : 0;
  c.nez_size = fs::exists(nez) ? fs::file_size(nez) : 0;
  fs::remove(archive);
  // Decrypting unpacks the archive beside the .nez file, where the file itself was.
  const std::uint64_t hash = hash_file(file);
  const fs::path kept = file.string() + ".kept";
  fs::rename(file, kept);
  Best decrypt;
  run({QUILLET_BINARY, "decrypt", "--pass", "env:PW", nez.string()}, decrypt);
  c.given_back = decrypt.ok && fs::exists(file) && fs::file_size(file) == file_size && hash_file(file) == hash;
  fs::remove(nez);
  fs::remove(kept);
  return c;
}

bool report(const char* what, const Compression& c) {
  const double speed = c.pigz.seconds / c.quillet.seconds;
  const double size_ratio = static_cast<double>(c.nez_size) / static_cast<double>(std::max<std::uintmax_t>(c.zip_size, 1));
  std::printf("%s: quillet encrypt --zip %.2f s (processor %.2f s, peak %.1f MiB), pigz -6 %.2f s (processor %.2f s): "
              "%.2f times its speed (target 1.0); zip -6 %.2f s\n",
              what, c.quillet.seconds, c.quillet.cpu_seconds, static_cast<double>(c.quillet.peak_kib) / 1024, c.pigz.seconds,
              c.pigz.cpu_seconds, speed, c.zip.seconds);
  std::printf("  .nez %ju bytes, zip -6 archive %ju bytes: %.4f of its size (target at most 1.01)%s\n", c.nez_size,
              c.zip_size, size_ratio, c.given_back ? "" : "; the .nez did NOT give the file back");
  return c.quillet.ok && c.zip.ok && c.pigz.ok && c.given_back && speed >= 1.0 && size_ratio <= 1.01;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  const fs::path folder = scratch_folder();
  fs::create_directories(folder);
  bool pass = true;
  std::printf("fastest of %d runs each, in %s\n", runs, folder.parent_path().c_str());

  const fs::path noise = folder / "noise.bin";
  write_random_file(noise);
  Best md5;
  Best md5sum;
  for (int i = 0; i < runs + 1; ++i) {
    run({"md5sum", noise.string()}, md5sum);
    run({QUILLET_BINARY, "md5", noise.string()}, md5);
  }
  std::printf("md5 of 1 GiB: quillet md5 %.2f s (processor %.2f s), md5sum %.2f s (processor %.2f s): %.2f times as "
              "fast (target 1.0)\n",
              md5.seconds, md5.cpu_seconds, md5sum.seconds, md5sum.cpu_seconds, md5sum.seconds / md5.seconds);
  pass = md5.ok && md5sum.ok && md5.seconds <= md5sum.seconds && pass;
  pass = report("1 GiB of incompressible data", compare_compression(noise, runs)) && pass;
  fs::remove(noise);

  const fs::path text = folder / "prose.txt";
  write_text_file(text);
  pass = report("1 GiB of text", compare_compression(text, runs)) && pass;
  fs::remove_all(folder);
  return pass ? 0 : 1;
}
