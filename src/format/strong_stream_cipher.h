// The body of the strong format, read and written in one pass from start to end, so its input may
// be a pipe: the chunks are read in groups, each group sealed or opened on the cores there are
// while the next one is read and the one before written. No length is needed: every chunk but the
// last is full, so where the input ends tells which chunk is the last. A file whose length is
// known goes the same way, and gives the same bytes as a pipe of the same bytes.
#pragma once

#include "format/file_cipher.h"
#include "format/strong_headers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

namespace quillet::format::strong {

// Writes the header of sealing, then the bytes of input from its position sealed in chunks under
// it, into output: length bytes when the length is known (a file; fewer is a failure to read),
// else everything up to the end of the input (a pipe). before_last_chunk is called just before
// the last group is read, when the length is known; it may be empty.
[[nodiscard]] std::optional<FileEncryptionFailure> encrypt_sealed(const Sealing& sealing, platform::File& input,
                                                                  std::optional<std::uint64_t> length,
                                                                  platform::File& output,
                                                                  const std::function<void()>& before_last_chunk = {});

// A fresh header for password (the job's key cache in services), then encrypt_sealed.
[[nodiscard]] std::optional<FileEncryptionFailure> encrypt_stream(const FileCipherServices& services,
                                                                  platform::File& input,
                                                                  std::optional<std::uint64_t> length,
                                                                  platform::File& output, std::string_view password);

// Decrypts the chunks that follow a header opened as sealing, read from the position of input to
// its end, into output. Plain bytes go to output only after their chunk authenticated; a body
// that ends where no encryption ends it is damaged. plan, when the stored size is known, only
// sizes the buffers: the body is read to its end all the same.
[[nodiscard]] std::optional<FileDecryptionFailure> decrypt_body(const Sealing& sealing, platform::File& input,
                                                                std::optional<ChunkPlan> plan,
                                                                platform::File& output);

// open_header with the job's key cache in services (a cache of the call's own when it has none).
[[nodiscard]] std::variant<Sealing, HeaderFailure> open_header(const FileCipherServices& services,
                                                               std::span<const std::uint8_t, header_size> bytes,
                                                               std::string_view password);

// What a header that does not open under a password means to a password check.
[[nodiscard]] PasswordCheckFailure check_failure(HeaderFailure failure);

// Why a strong stream did not decrypt: its header, or its body.
using StreamDecryptionFailure = std::variant<PasswordCheckFailure, FileDecryptionFailure>;

// Reads a strong file from the position of input to its end: the header, checked against password
// before anything is written, then the body (decrypt_body).
[[nodiscard]] std::optional<StreamDecryptionFailure> decrypt_stream(const FileCipherServices& services,
                                                                    platform::File& input, platform::File& output,
                                                                    std::string_view password);

}  // namespace quillet::format::strong
