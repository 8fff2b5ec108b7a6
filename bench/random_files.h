// Files of pseudo-random bytes for benchmarks, and a hash to tell that a file came back whole.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A new folder for one run's files, "quillet-NAME-bench-PID" in QUILLET_BENCH_DIR (default: the
// system's temporary folder).
inline std::filesystem::path work_folder(const std::string& name) {
  const char* dir = std::getenv("QUILLET_BENCH_DIR");
  const std::filesystem::path folder = std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                                       ("quillet-" + name + "-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::uint64_t mix(std::uint64_t hash, std::uint64_t word) { return (hash ^ word) * 0x100000001B3ull; }

// Writes size bytes of pseudo-random data (the same for every call); returns their hash.
inline std::uint64_t write_random_file(const std::filesystem::path& path, std::uint64_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::vector<std::uint64_t> words(1 << 19);
  std::uint64_t state = 0x9E3779B97F4A7C15ull, hash = 0;
  for (std::uint64_t done = 0; done < size; done += words.size() * 8) {
    for (auto& w : words) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      w = state;
      hash = mix(hash, w);
    }
    std::fwrite(words.data(), 8, words.size(), file);
  }
  std::fclose(file);
  return hash;
}

// The hash write_random_file returns for the same bytes; 1 when the file cannot be read.
inline std::uint64_t hash_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 1;
  std::vector<std::uint64_t> words(1 << 19);
  std::uint64_t hash = 0;
  for (std::size_t got; (got = std::fread(words.data(), 8, words.size(), file)) > 0;) {
    for (std::size_t i = 0; i < got; ++i) hash = mix(hash, words[i]);
  }
  std::fclose(file);
  return hash;
}

}  // namespace bench
