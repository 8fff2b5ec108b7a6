/*
 * Works out the chunk count of a plain length, and writes and reads the trailer, which is the
 * verifier followed by a two-digit count.
 */
#include "core/file_format.h"

#include "core/decimal.h"

namespace quillet::core {

std::optional<int> chunk_count_for(std::int64_t plain_length) {
  if (plain_length < 0 || plain_length > max_plain_size) return std::nullopt;
  // This rounds up, so a length of 0 gives 0 chunks and a length one byte over one chunk gives 2.
  return static_cast<int>((plain_length + chunk_size - 1) / chunk_size);
}

std::string make_trailer(std::string_view verifier, int count) {
  std::string trailer(verifier);
  // The count is written as two ASCII digits, tens then ones, so 7 becomes "07".
  trailer += static_cast<char>('0' + count / 10);
  trailer += static_cast<char>('0' + count % 10);
  return trailer;
}

std::optional<Trailer> parse_trailer(std::string_view bytes) {
  // Only a slice of exactly trailer_size bytes is parsed.
  if (bytes.size() != static_cast<std::size_t>(trailer_size)) return std::nullopt;
  return Trailer{std::string(bytes.substr(0, verifier_size)), leading_decimal(bytes.substr(verifier_size))};
}

}  // namespace quillet::core
