/*
 * Checks a password against strong-format files of known length, and decrypts them. Both paths
 * read the 120-byte header from the file's start, open it under the password through open_header,
 * and turn a HeaderFailure into their own failure kind. Decryption then plans the chunks from the
 * stored size and hands the body to decrypt_body.
 */
#include "format/strong_file_cipher.h"

#include "format/cipher_files.h"
#include "format/strong_headers.h"
#include "format/strong_stream_cipher.h"

namespace quillet::format::strong {
namespace {

std::optional<HeaderBytes> read_header(platform::File& file) {
  HeaderBytes bytes{};
  // Seeks to the start first, since the caller may already have read from the file; the position
  // is left just past the header, where the body begins.
  if (!file.seek(0, platform::SeekFrom::begin) || !read_exactly(file, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<bool> is_strong_file(platform::File& file) {
  std::array<std::uint8_t, magic_size> start{};
  const auto got = file.read(start);
  if (!got || !file.seek(0, platform::SeekFrom::begin)) return std::nullopt;
  // A file shorter than the magic yields a shorter span, which starts_with_magic rejects.
  return starts_with_magic(std::span(start).first(*got));
}

std::variant<int, PasswordCheckFailure> check_password(const FileCipherServices& services, platform::File& file,
                                                       std::int64_t length, std::string_view password) {
  // A file shorter than a header cannot be a strong file.
  if (length < static_cast<std::int64_t>(header_size)) return PasswordCheckFailure::not_encrypted;
  const auto bytes = read_header(file);
  if (!bytes) return PasswordCheckFailure::not_opened;
  const auto opened = open_header(services, *bytes, password);
  if (const auto* failure = std::get_if<HeaderFailure>(&opened)) return check_failure(*failure);
  return 0;
}

std::optional<FileDecryptionFailure> decrypt_into(const FileCipherServices& services, platform::File& input,
                                                  std::int64_t length, platform::File& output,
                                                  std::string_view password) {
  using Failure = FileDecryptionFailure;
  if (length < static_cast<std::int64_t>(header_size)) return Failure::damaged;
  const auto header = read_header(input);
  if (!header) return Failure::source_not_opened;
  const auto opened = open_header(services, *header, password);
  if (const auto* failure = std::get_if<HeaderFailure>(&opened)) {
    // The password was checked before; a header that no longer takes it changed since.
    return *failure == HeaderFailure::keys_not_derived ? Failure::keys_not_derived : Failure::damaged;
  }
  const auto& sealing = std::get<Sealing>(opened);
  // A size no encryption gives is damage before any chunk is read.
  const auto plan = plan_for_stored(static_cast<std::uint64_t>(length), sealing.fields.exponent);
  if (!plan) return Failure::damaged;
  return decrypt_body(sealing, input, plan, output);
}

}  // namespace quillet::format::strong
