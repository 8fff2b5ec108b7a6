// What the strong-format tests share: the plain bytes of the known-answer files, those files, and
// one key cache for the whole test program.
#pragma once

#include "format/strong_key_cache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quillet::format::test_data {

// The plain bytes of the known-answer files: byte i is (31 i + i / 251) mod 256.
inline std::string pattern(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
  return bytes;
}

inline std::string data_file(const std::string& name) {
  std::ifstream in(std::filesystem::path(QUILLET_TEST_DATA) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// One cache for the whole program, as one job keeps: each password and salt is derived once.
inline StrongKeyCache& job_keys() {
  static StrongKeyCache cache;
  return cache;
}

}  // namespace quillet::format::test_data
