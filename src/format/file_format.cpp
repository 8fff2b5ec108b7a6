/*
 * Sizes and ends the encrypted format: chunk_count_for turns a plain length into its chunk count,
 * make_trailer appends that count as two decimal digits to the verifier, and parse_trailer checks
 * 34 bytes and splits them back into verifier and count.
 */
#include "format/file_format.h"

#include <algorithm>

namespace quillet::format {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<int> chunk_count_for(std::int64_t plain_length) {
  if (plain_length < 0 || plain_length > max_plain_size) return std::nullopt;
  // Rounds up: 20,971,521 bytes give (20,971,521 + 20,971,519) / 20,971,520 = 2 chunks, and 0
  // gives 0.
  return static_cast<int>((plain_length + chunk_size - 1) / chunk_size);
}

std::string make_trailer(std::string_view verifier, int count) {
  std::string trailer(verifier);
  trailer += static_cast<char>('0' + count / 10);
  trailer += static_cast<char>('0' + count % 10);
  return trailer;
}

std::optional<Trailer> parse_trailer(std::string_view bytes) {
  if (bytes.size() != static_cast<std::size_t>(trailer_size)) return std::nullopt;
  const std::string_view verifier = bytes.substr(0, verifier_size);
  const std::string_view count = bytes.substr(verifier_size);
  if (!std::ranges::all_of(verifier, is_hex_digit) || !std::ranges::all_of(count, is_digit)) return std::nullopt;
  return Trailer{std::string(verifier), (count[0] - '0') * 10 + (count[1] - '0')};
}

}  // namespace quillet::format
