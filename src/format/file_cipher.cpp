#include "format/file_cipher.h"

#include "format/cipher_files.h"
#include "format/file_format.h"
#include "format/strong_file_cipher.h"
#include "format/strong_stream_cipher.h"
#include "crypto/bytes.h"
#include "crypto/des_seal.h"
#include "crypto/key_derivation.h"
#include "platform/output_file.h"
#include "platform/overlapped_chunks.h"
#include "text/gbk.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet::format {
namespace {

using platform::ChunkStage;
using platform::ChunkStages;
using platform::OpenMode;
using platform::run_overlapped;

constexpr auto des_block = static_cast<std::int64_t>(crypto::des_block_size);

// A piece of an encrypted file read and unsealed at once: all or part of a chunk.
struct Piece {
  std::size_t size;
  std::int64_t chunk_size;  // the sealed size of its chunk when it is a chunk's first piece; else 0
};

struct PiecePlan {
  std::vector<Piece> pieces;
  bool complete;  // false when a chunk's size cannot be right; the pieces stop before it
};

// The pieces of count chunks before data_end, none larger than the buffer.
PiecePlan plan_pieces(int count, std::int64_t data_end, std::int64_t buffer_size) {
  PiecePlan plan{{}, true};
  std::int64_t position = 0;
  for (int i = 1; i <= count; ++i) {
    const std::int64_t sealed = i < count ? sealed_chunk_size : data_end - position;
    if (sealed <= 0 || sealed % des_block != 0 || position + sealed > data_end) {
      plan.complete = false;
      break;
    }
    for (std::int64_t at = 0; at < sealed; at += buffer_size) {
      plan.pieces.push_back({static_cast<std::size_t>(std::min(buffer_size, sealed - at)), at == 0 ? sealed : 0});
    }
    position += sealed;
  }
  return plan;
}

}  // namespace

std::optional<FileEncryptionFailure> encrypt_file(const FileCipherServices& services, std::string_view source_path,
                                                  std::string_view target_path, std::string_view password) {
  using Failure = FileEncryptionFailure;
  const std::string key = crypto::derive_key_text(password, services.key_seed);
  const std::string source(text::trim(source_path));
  const std::string target(text::trim(target_path));

  const auto input = services.files.open(source, OpenMode::read);
  const auto length = input ? input->size() : std::nullopt;
  if (!length) return Failure::source_not_opened;
  if (services.format == EncryptionFormat::strong) {
    const auto output = open_output(services, source, target);
    if (!output) return Failure::target_not_created;
    if (const auto failure = strong::encrypt_stream(services, *input, static_cast<std::uint64_t>(*length),
                                                    output->file(), password)) {
      return failure;
    }
    if (input->size() != length) return Failure::source_changed;
    if (!output->commit()) return output->target_kept() ? Failure::target_kept : Failure::target_not_created;
    return std::nullopt;
  }
  const auto count = chunk_count_for(*length);
  if (!count) return Failure::source_too_large;
  const auto output = open_output(services, source, target);
  if (!output) return Failure::target_not_created;

  // Each chunk is read straight into a buffer behind the length field and sealed in place; the
  // next chunk is read and the one before written meanwhile.
  const auto plain_size = [&](int i) {
    return static_cast<std::size_t>(std::min(*length - static_cast<std::int64_t>(i) * chunk_size, chunk_size));
  };
  const auto sealed_span = [&](int i, std::span<std::uint8_t> buffer) {
    return buffer.first(crypto::des_sealed_size(plain_size(i)));
  };
  const ChunkStages stages{
      .read = [&](int i, std::span<std::uint8_t> buffer) {
        return read_exactly(*input, sealed_span(i, buffer).subspan(crypto::seal_header_size, plain_size(i)));
      },
      .work = [&](int i, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
        const auto sealed = sealed_span(i, buffer);
        if (!crypto::des_seal_in_place(sealed, plain_size(i), key)) return std::nullopt;
        return sealed;
      },
      .write = [&](std::span<const std::uint8_t> bytes) { return platform::write_behind(output->file(), bytes); },
      .before_last_read = services.before_last_chunk,
  };
  const auto buffer_size = static_cast<std::size_t>(crypto::des_sealed_size(plain_size(0)));
  if (const auto failure = run_overlapped(*count, buffer_size, stages)) {
    return failure->stage == ChunkStage::write ? Failure::chunk_not_written : Failure::chunk_not_read;
  }

  if (!output->file().write(crypto::byte_span(make_trailer(crypto::key_verifier(key), *count)))) {
    return Failure::chunk_not_written;
  }
  if (!output->file().seek(-trailer_size, platform::SeekFrom::end)) return Failure::trailer_not_confirmed;
  // A file that grew or shrank while it was read would be stored with only part of it.
  if (input->size() != length) return Failure::source_changed;
  // The finished output could not take the target's place (a read-only or locked file, a folder).
  if (!output->commit()) return output->target_kept() ? Failure::target_kept : Failure::target_not_created;
  return std::nullopt;
}

std::variant<int, PasswordCheckFailure> check_file_password(const FileCipherServices& services, std::string_view path,
                                                            std::string_view password) {
  const auto file = services.files.open(std::string(path), OpenMode::read_exclusive);
  const auto length = file ? file->size() : std::nullopt;
  if (!length) return PasswordCheckFailure::not_opened;
  const auto strong = strong::is_strong_file(*file);
  if (!strong) return PasswordCheckFailure::not_opened;
  if (*strong) return strong::check_password(services, *file, *length, password);
  if (*length < trailer_size) return PasswordCheckFailure::not_encrypted;
  std::string bytes(trailer_size, '\0');
  if (!file->seek(-trailer_size, platform::SeekFrom::end) || !read_exactly(*file, crypto::byte_span(bytes))) {
    return PasswordCheckFailure::not_opened;
  }
  const auto trailer = parse_trailer(bytes);
  if (!trailer) return PasswordCheckFailure::not_encrypted;
  if (trailer->verifier != crypto::key_verifier(crypto::derive_key_text(password, services.key_seed))) {
    return PasswordCheckFailure::wrong_password;
  }
  return trailer->count;
}

std::optional<FileDecryptionFailure> decrypt_file(const FileCipherServices& services, std::string_view path,
                                                  std::string_view target_path, std::string_view password,
                                                  int count) {
  using Failure = FileDecryptionFailure;
  const std::string key = crypto::derive_key_text(password, services.key_seed);
  const std::string source(path);
  const std::string target(target_path);

  const auto input = services.files.open(source, OpenMode::read);
  const auto length = input ? input->size() : std::nullopt;
  if (!length) return Failure::source_not_opened;
  const auto strong = strong::is_strong_file(*input);
  if (!strong) return Failure::source_not_opened;
  if (*strong) {
    const auto output = open_output(services, source, target);
    if (!output) return Failure::target_not_created;
    if (const auto failure = strong::decrypt_into(services, *input, *length, output->file(), password)) return failure;
    if (!output->commit()) return output->target_kept() ? Failure::target_kept : Failure::target_not_created;
    return std::nullopt;
  }
  // The chunks are everything before the trailer. A count of 0 belongs to an empty plain file only.
  const std::int64_t data_end = *length - trailer_size;
  if (count == 0 && data_end != 0) return Failure::count_mismatch;
  const auto output = open_output(services, source, target);
  if (!output) return Failure::target_not_created;

  // Every chunk but the last is a sealed full chunk; the last is whatever lies before the trailer,
  // and may be larger than a buffer, so chunks are read and unsealed in pieces of at most one
  // buffer, the next piece read and the one before written meanwhile. A chunk whose size cannot be
  // right ends the plan; the pieces before it are still decrypted, as a loop would have.
  const std::int64_t whole_blocks = (data_end + des_block - 1) / des_block * des_block;
  const auto buffer_size = static_cast<std::size_t>(std::clamp<std::int64_t>(whole_blocks, 0, sealed_chunk_size));
  const auto plan = plan_pieces(count, data_end, static_cast<std::int64_t>(buffer_size));
  std::optional<crypto::DesUnsealer> unsealer;
  const ChunkStages stages{
      .read = [&](int i, std::span<std::uint8_t> buffer) {
        return read_exactly(*input, buffer.first(plan.pieces[static_cast<std::size_t>(i)].size));
      },
      .work = [&](int i, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
        const Piece& piece = plan.pieces[static_cast<std::size_t>(i)];
        if (piece.chunk_size > 0) unsealer.emplace(key, static_cast<std::uint64_t>(piece.chunk_size));
        const auto plain = unsealer->next(buffer.first(piece.size));
        if (!plain) return std::nullopt;
        return *plain;
      },
      .write = [&](std::span<const std::uint8_t> bytes) { return platform::write_behind(output->file(), bytes); },
  };
  if (const auto failure = run_overlapped(static_cast<int>(plan.pieces.size()), buffer_size, stages)) {
    return failure->stage == ChunkStage::write ? Failure::chunk_not_written : Failure::chunk_not_unsealed;
  }
  if (!plan.complete) return Failure::chunk_not_unsealed;
  if (!output->commit()) return output->target_kept() ? Failure::target_kept : Failure::target_not_created;
  return std::nullopt;
}

}  // namespace quillet::format
