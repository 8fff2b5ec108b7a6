#include "format/strong_file_cipher.h"

#include "format/cipher_files.h"
#include "format/strong_headers.h"
#include "platform/overlapped_chunks.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace quillet::format::strong {
namespace {

using platform::ChunkStage;
using platform::ChunkStages;
using platform::run_overlapped;

constexpr std::size_t tag_size = crypto::gcm_tag_size;
// Chunks go through the overlapped reader in groups of about this many plain bytes, so the
// threads that read and write start once per group, not once per chunk.
constexpr std::uint64_t group_plain = std::uint64_t{8} << 20;

// The chunks of a file grouped into the items of the overlapped reader.
struct Groups {
  ChunkPlan plan;
  std::size_t chunk;      // plain bytes of a full chunk
  std::uint64_t per_item; // chunks per item

  Groups(ChunkPlan p, int exponent)
      : plan(p), chunk(std::size_t{1} << exponent), per_item(std::max<std::uint64_t>(1, group_plain >> exponent)) {}
  [[nodiscard]] int items() const { return static_cast<int>((plan.chunks + per_item - 1) / per_item); }
  // Chunks in the largest item.
  [[nodiscard]] std::size_t per_buffer() const { return static_cast<std::size_t>(std::min(per_item, plan.chunks)); }
  [[nodiscard]] std::size_t buffer_size() const { return per_buffer() * (chunk + tag_size); }
  [[nodiscard]] std::uint64_t first(int item) const { return static_cast<std::uint64_t>(item) * per_item; }
  [[nodiscard]] std::uint64_t count(int item) const { return std::min(per_item, plan.chunks - first(item)); }
  [[nodiscard]] bool last(std::uint64_t index) const { return index + 1 == plan.chunks; }
  [[nodiscard]] std::size_t plain(std::uint64_t index) const {
    return last(index) ? static_cast<std::size_t>(plan.last_plain) : chunk;
  }
};

// The chunks of an item are sealed or opened on up to this many threads, each with a cipher of its own.
std::size_t worker_count() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4); }

std::vector<ChunkCipher> ciphers_for(const Sealing& sealing) {
  std::vector<ChunkCipher> ciphers;
  for (std::size_t w = 0; w < worker_count(); ++w) ciphers.emplace_back(sealing.bytes, sealing.fields, sealing.keys);
  return ciphers;
}

bool all_ok(const std::vector<ChunkCipher>& ciphers) {
  return std::ranges::all_of(ciphers, [](const ChunkCipher& cipher) { return cipher.ok(); });
}

// Runs work(cipher, j) for the chunks 0 to count - 1 of an item, split into runs of neighbouring
// chunks, one run per cipher; true when every call returned true. The first run is worked on the
// calling thread, the others on threads of their own (or after it, without a thread to spare).
template <class Work>
bool for_each_chunk(std::vector<ChunkCipher>& ciphers, std::uint64_t count, const Work& work) {
  const std::uint64_t runs = std::min<std::uint64_t>(ciphers.size(), count);
  const auto run = [&](std::uint64_t r) {
    bool ok = true;
    for (std::uint64_t j = r * count / runs; ok && j < (r + 1) * count / runs; ++j) ok = work(ciphers[r], j);
    return ok;
  };
  std::vector<std::future<bool>> others;
  for (std::uint64_t r = 1; r < runs; ++r) {
    try {
      others.push_back(std::async(std::launch::async, run, r));
    } catch (const std::system_error&) {
      others.push_back(std::async(std::launch::deferred, run, r));
    }
  }
  bool ok = run(0);
  for (auto& other : others) ok = other.get() && ok;
  return ok;
}

std::optional<HeaderBytes> read_header(platform::File& file) {
  HeaderBytes bytes{};
  if (!file.seek(0, platform::SeekFrom::begin) || !read_exactly(file, bytes)) return std::nullopt;
  return bytes;
}

StrongKeyCache& cache_of(const FileCipherServices& services, StrongKeyCache& own) {
  return services.strong_keys ? *services.strong_keys : own;
}

}  // namespace

std::optional<bool> is_strong_file(platform::File& file) {
  std::array<std::uint8_t, magic_size> start{};
  const auto got = file.read(start);
  if (!got || !file.seek(0, platform::SeekFrom::begin)) return std::nullopt;
  return starts_with_magic(std::span(start).first(*got));
}

std::optional<FileEncryptionFailure> encrypt_into(const FileCipherServices& services, platform::File& input,
                                                  std::int64_t length, platform::File& output,
                                                  std::string_view password) {
  using Failure = FileEncryptionFailure;
  const Groups groups(plan_for_plain(static_cast<std::uint64_t>(length), written_exponent), written_exponent);
  if (groups.plan.chunks > max_chunks) return Failure::source_too_large;
  StrongKeyCache own;
  const auto sealing = new_header(cache_of(services, own), password);
  if (!sealing) return Failure::keys_not_derived;
  auto ciphers = ciphers_for(*sealing);
  if (!all_ok(ciphers)) return Failure::keys_not_derived;
  if (!output.write(sealing->bytes)) return Failure::chunk_not_written;

  // Each chunk is read to its place in the buffer, sealed there and its tag put behind it, so a
  // group leaves as one piece.
  const std::size_t stride = groups.chunk + tag_size;
  const ChunkStages stages{
      .read = [&](int item, std::span<std::uint8_t> buffer) {
        for (std::uint64_t j = 0; j < groups.count(item); ++j) {
          const auto size = groups.plain(groups.first(item) + j);
          if (!read_exactly(input, buffer.subspan(j * stride, size))) return false;
        }
        return true;
      },
      .work = [&](int item, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
        const auto sealed = for_each_chunk(ciphers, groups.count(item), [&](ChunkCipher& cipher, std::uint64_t j) {
          const std::uint64_t index = groups.first(item) + j;
          const auto data = buffer.subspan(j * stride, groups.plain(index));
          return cipher.seal(index, groups.last(index), data, buffer.subspan(j * stride + data.size()).first<tag_size>());
        });
        if (!sealed) return std::nullopt;
        const std::uint64_t last = groups.count(item) - 1;
        return buffer.first(last * stride + groups.plain(groups.first(item) + last) + tag_size);
      },
      .write = [&](std::span<const std::uint8_t> bytes) { return output.write(bytes); },
      .before_last_read = services.before_last_chunk,
  };
  if (const auto failure = run_overlapped(groups.items(), groups.buffer_size(), stages)) {
    return failure->stage == ChunkStage::write ? Failure::chunk_not_written : Failure::chunk_not_read;
  }
  return std::nullopt;
}

std::variant<int, PasswordCheckFailure> check_password(const FileCipherServices& services, platform::File& file,
                                                       std::int64_t length, std::string_view password) {
  if (length < static_cast<std::int64_t>(header_size)) return PasswordCheckFailure::not_encrypted;
  const auto bytes = read_header(file);
  if (!bytes) return PasswordCheckFailure::not_opened;
  StrongKeyCache own;
  const auto opened = open_header(cache_of(services, own), *bytes, password);
  if (const auto* failure = std::get_if<HeaderFailure>(&opened)) {
    switch (*failure) {
      case HeaderFailure::damaged: return PasswordCheckFailure::not_encrypted;
      case HeaderFailure::wrong_password: return PasswordCheckFailure::wrong_password;
      case HeaderFailure::keys_not_derived: return PasswordCheckFailure::keys_not_derived;
    }
  }
  return 0;
}

std::optional<FileDecryptionFailure> decrypt_into(const FileCipherServices& services, platform::File& input,
                                                  std::int64_t length, platform::File& output,
                                                  std::string_view password) {
  using Failure = FileDecryptionFailure;
  if (length < static_cast<std::int64_t>(header_size)) return Failure::damaged;
  const auto header = read_header(input);
  if (!header) return Failure::source_not_opened;
  StrongKeyCache own;
  const auto opened = open_header(cache_of(services, own), *header, password);
  if (const auto* failure = std::get_if<HeaderFailure>(&opened)) {
    // The password was checked before; a header that no longer takes it changed since.
    return *failure == HeaderFailure::keys_not_derived ? Failure::keys_not_derived : Failure::damaged;
  }
  const auto& sealing = std::get<Sealing>(opened);
  const auto plan = plan_for_stored(static_cast<std::uint64_t>(length), sealing.fields.exponent);
  if (!plan) return Failure::damaged;
  const Groups groups(*plan, sealing.fields.exponent);
  auto ciphers = ciphers_for(sealing);
  if (!all_ok(ciphers)) return Failure::keys_not_derived;

  // Each chunk's data is read to its place in a run of plain bytes and its tag behind the room for
  // the plain bytes of a whole item, so the opened item leaves as one piece.
  const auto tag_at = [&](std::span<std::uint8_t> buffer, std::uint64_t j) {
    return buffer.subspan(groups.per_buffer() * groups.chunk + j * tag_size).first<tag_size>();
  };
  // A read that comes short, or finds more after the last chunk, meets a file of the wrong size:
  // damaged, unlike a read that fails.
  std::atomic<bool> wrong_size = false;
  const auto read_whole = [&](std::span<std::uint8_t> into) {
    const auto got = input.read(into);
    if (got && *got != into.size()) wrong_size = true;
    return got && *got == into.size();
  };
  const ChunkStages stages{
      .read = [&](int item, std::span<std::uint8_t> buffer) {
        for (std::uint64_t j = 0; j < groups.count(item); ++j) {
          const auto size = groups.plain(groups.first(item) + j);
          if (!read_whole(buffer.subspan(j * groups.chunk, size)) || !read_whole(tag_at(buffer, j))) return false;
        }
        if (groups.first(item) + groups.count(item) < groups.plan.chunks) return true;
        std::uint8_t more = 0;
        const auto got = input.read(std::span(&more, 1));
        if (got && *got != 0) wrong_size = true;
        return got == std::size_t{0};
      },
      .work = [&](int item, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
        const auto authentic = for_each_chunk(ciphers, groups.count(item), [&](ChunkCipher& cipher, std::uint64_t j) {
          const std::uint64_t index = groups.first(item) + j;
          const auto data = buffer.subspan(j * groups.chunk, groups.plain(index));
          return cipher.open(index, groups.last(index), data, tag_at(buffer, j));
        });
        if (!authentic) return std::nullopt;
        const std::uint64_t last = groups.count(item) - 1;
        return buffer.first(last * groups.chunk + groups.plain(groups.first(item) + last));
      },
      .write = [&](std::span<const std::uint8_t> bytes) { return output.write(bytes); },
  };
  if (const auto failure = run_overlapped(groups.items(), groups.buffer_size(), stages)) {
    if (failure->stage == ChunkStage::write) return Failure::chunk_not_written;
    return failure->stage == ChunkStage::work || wrong_size ? Failure::damaged : Failure::chunk_not_unsealed;
  }
  return std::nullopt;
}

}  // namespace quillet::format::strong
