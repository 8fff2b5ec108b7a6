// The GBK helpers on arbitrary bytes: searches find exactly the matches that start on character
// boundaries, split then join gives the text back, and trim and clip keep whole characters.
#include "check.h"
#include "text/gbk.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace text = quillet::text;
using quillet::fuzz::require;

namespace {

constexpr auto npos = std::string_view::npos;

// Positions where characters start, and the end.
std::vector<std::size_t> boundaries(std::string_view s) {
  std::vector<std::size_t> at;
  // Steps by char_length from 0, so if the lengths are 1, 2 and 1 for a 4-byte text, at is {0, 1,
  // 3, 4}; the end is included so an empty needle can match there.
  for (std::size_t pos = 0; pos < s.size(); pos += text::char_length(s, pos)) at.push_back(pos);
  at.push_back(s.size());
  return at;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += separator;
    out += pieces[i];
  }
  return out;
}

bool is_space(std::string_view ch) { return ch == " " || ch == text::full_width_space; }

// The reference scans every boundary, end included, so an empty needle matches at each one; first
// honours from, last does not.
void check_searches(std::string_view s, std::string_view needle, std::size_t from) {
  const auto at = boundaries(s);
  std::size_t first = npos;
  std::size_t last = npos;
  for (const std::size_t pos : at) {
    if (s.substr(pos).starts_with(needle)) {
      if (first == npos && pos >= from) first = pos;
      last = pos;
    }
  }
  // A start beyond the end finds only the empty needle, at the end.
  if (from > s.size() && needle.empty()) first = s.size();
  // With from past the end and a non-empty needle, first stays npos.
  require(text::find(s, needle, from) == first, "find gives the first match on a boundary from its start");
  require(text::find_last(s, needle) == last, "find_last gives the last match on a boundary");
}

void check_split(std::string_view s, std::string_view separator, std::string_view replacement) {
  const auto pieces = text::split(s, separator);
  require(join(pieces, separator) == s, "join(split(t, sep), sep) == t");
  // An empty separator leaves the text unchanged; any other is the split pieces joined by the
  // replacement.
  require(text::replace_all(s, separator, replacement) == (separator.empty() ? std::string(s) : join(pieces, replacement)),
          "replace_all(t, sep, r) == join(split(t, sep), r)");
}

void check_trim(std::string_view s) {
  const std::string_view trimmed = text::trim(s);
  // trim gives a view into s, so the pointer difference is its offset in s.
  const std::size_t offset = static_cast<std::size_t>(trimmed.data() - s.data());
  require(offset <= s.size() && trimmed.size() <= s.size() - offset, "trim gives a part of the text");
  require(text::trim(trimmed) == trimmed, "trim is idempotent");
  require(!trimmed.starts_with(' ') && !trimmed.starts_with(text::full_width_space), "no space at the start");
  if (!trimmed.empty()) {
    const auto at = boundaries(trimmed);
    // at ends with the text's size, so the entry before it is where the last character starts.
    const std::size_t last = at[at.size() - 2];
    require(!is_space(trimmed.substr(last)), "no space character at the end");
  }
}

void check_clip(std::string_view s, std::size_t max_bytes) {
  const std::string_view clipped = text::clip(s, max_bytes);
  require(clipped.data() == s.data() && clipped.size() <= max_bytes, "clip gives a prefix of at most max_bytes");
  const auto at = boundaries(s);
  bool on_boundary = false;
  for (const std::size_t pos : at) on_boundary = on_boundary || pos == clipped.size();
  require(on_boundary, "clip ends on a character boundary");
  // Clipping may only stop early when the next character would overflow: with max_bytes 5 and
  // characters of 2 bytes each, the clip is 4 bytes, since 4 + 2 = 6 > 5.
  require(clipped.size() == s.size() || clipped.size() + text::char_length(s, clipped.size()) > max_bytes,
          "clip keeps every whole character that fits");
}

void check_case(std::string_view s) {
  const std::string upper = text::to_upper_ascii(s);
  const std::string lower = text::to_lower_ascii(s);
  require(upper.size() == s.size() && lower.size() == s.size(), "case changes keep the length");
  // Lower-casing the upper-cased text must give the same as lower-casing it directly.
  require(text::to_lower_ascii(upper) == lower, "lower(upper(t)) == lower(t)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string needle = input.ConsumeRandomLengthString(6);
  const std::string replacement = input.ConsumeRandomLengthString(6);
  // Both from and max_bytes range up to 80, beyond short texts, so the start past the end and a
  // clip longer than the text come up.
  const auto from = input.ConsumeIntegralInRange<std::size_t>(0, 80);
  const auto max_bytes = input.ConsumeIntegralInRange<std::size_t>(0, 80);
  const std::string s = input.ConsumeRemainingBytesAsString();

  check_searches(s, needle, from);
  check_split(s, needle, replacement);
  check_trim(s);
  // A second text for trim, which starts with up to six bytes of the needle in front of the rest.
  check_trim(needle + s);
  check_clip(s, max_bytes);
  check_case(s);
  return 0;
}
