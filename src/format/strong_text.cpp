/*
 * Turns text into the strong text form and back, in memory. Encrypting builds a fresh header with
 * a key cache of its own, seals the text chunk by chunk after that header's bytes, and base64s the
 * whole behind the prefix. Opening undoes these steps in reverse: it opens the header before any
 * chunk, and it returns a failure unless every chunk authenticates.
 */
#include "format/strong_text.h"

#include "crypto/base64.h"
#include "crypto/bytes.h"
#include "format/strong_headers.h"

#include <algorithm>

namespace quillet::format {
namespace {

using strong::ChunkPlan;
using strong::header_size;
// Each sealed chunk is followed by a tag of this many bytes, both in the buffer built and in the
// one read.
constexpr std::size_t tag_size = crypto::gcm_tag_size;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Only the prefix is checked, so a text that passes may still fail to open as damaged.
bool is_strong_text(std::string_view text) { return trimmed(text).starts_with(strong_text_prefix); }

std::variant<std::string, StrongTextFailure> encrypt_strong_text(std::string_view plain, std::string_view password) {
  StrongKeyCache cache;
  const auto sealing = strong::new_header(cache, password);
  if (!sealing) return StrongTextFailure::keys_not_derived;
  strong::ChunkCipher cipher(sealing->bytes, sealing->fields, sealing->keys);
  // A chunk holds 2 to the power of the header's exponent bytes; with exponent 16, chunk i starts
  // at byte i * 65536 of plain.
  const std::size_t chunk = std::size_t{1} << sealing->fields.exponent;
  const ChunkPlan plan = strong::plan_for_plain(plain.size(), sealing->fields.exponent);
  std::string sealed(crypto::char_view(sealing->bytes));
  // Reserves the exact final size: the header, every plain byte, and one tag per chunk.
  sealed.reserve(header_size + plain.size() + plan.chunks * tag_size);
  for (std::uint64_t i = 0; i < plan.chunks; ++i) {
    const bool last = i + 1 == plan.chunks;
    std::string data(plain.substr(i * chunk, last ? plan.last_plain : chunk));
    std::array<std::uint8_t, tag_size> tag{};
    // seal works on data in place, so what is appended next is the sealed chunk and then its tag.
    if (!cipher.seal(i, last, crypto::byte_span(data), tag)) return StrongTextFailure::keys_not_derived;
    sealed.append(data).append(crypto::char_view(tag));
  }
  return std::string(strong_text_prefix) + crypto::base64_encode(sealed);
}

std::variant<std::string, StrongTextFailure> open_strong_text(std::string_view text, std::string_view password) {
  text = trimmed(text);
  if (!text.starts_with(strong_text_prefix)) return StrongTextFailure::damaged;
  text.remove_prefix(strong_text_prefix.size());
  std::string base64;
  // Blanks inside the base64, such as line breaks added by mail, are dropped before decoding.
  std::ranges::copy_if(text, std::back_inserter(base64), [](char c) { return !is_blank(c); });
  const auto sealed = crypto::base64_decode(base64);
  // Anything shorter than a header is reported as damaged rather than read past its end.
  if (!sealed || sealed->size() < header_size) return StrongTextFailure::damaged;
  const auto bytes = crypto::byte_span(*sealed);
  StrongKeyCache cache;
  const auto opened = strong::open_header(cache, bytes.first<header_size>(), password);
  if (const auto* failure = std::get_if<strong::HeaderFailure>(&opened)) {
    switch (*failure) {
      case strong::HeaderFailure::damaged: return StrongTextFailure::damaged;
      case strong::HeaderFailure::wrong_password: return StrongTextFailure::wrong_password;
      case strong::HeaderFailure::keys_not_derived: return StrongTextFailure::keys_not_derived;
    }
  }
  const auto& sealing = std::get<strong::Sealing>(opened);
  // The plan comes from the whole decoded size, header included; when it gives no plan, the text
  // is damaged.
  const auto plan = strong::plan_for_stored(sealed->size(), sealing.fields.exponent);
  if (!plan) return StrongTextFailure::damaged;
  strong::ChunkCipher cipher(sealing.bytes, sealing.fields, sealing.keys);
  const std::size_t chunk = std::size_t{1} << sealing.fields.exponent;
  std::string plain;
  std::size_t at = header_size;
  for (std::uint64_t i = 0; i < plan->chunks; ++i) {
    const bool last = i + 1 == plan->chunks;
    std::string data = sealed->substr(at, last ? plan->last_plain : chunk);
    at += data.size();
    const auto tag = bytes.subspan(at).first<tag_size>();
    at += tag_size;
    // A chunk that does not authenticate ends the whole call as damaged, so the plain bytes of
    // earlier chunks are never returned.
    if (!cipher.open(i, last, crypto::byte_span(data), tag)) return StrongTextFailure::damaged;
    plain += data;
  }
  return plain;
}

}  // namespace quillet::format
