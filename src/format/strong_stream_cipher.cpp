#include "format/strong_stream_cipher.h"

#include "platform/overlapped_chunks.h"

#include <algorithm>
#include <array>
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

// The chunks of a body grouped into the items of the overlapped reader. Without a known count the
// items run up to the most chunks a file may have, and the end of the input ends them earlier.
struct Groups {
  std::size_t chunk;       // plain bytes of a full chunk
  std::uint64_t per_item;  // chunks per item
  std::uint64_t chunks;    // the count when it is known, else the most there may be

  Groups(int exponent, std::optional<std::uint64_t> known)
      : chunk(std::size_t{1} << exponent), per_item(std::max<std::uint64_t>(1, group_plain >> exponent)),
        chunks(known.value_or(max_chunks)) {}
  [[nodiscard]] int items() const { return static_cast<int>((chunks + per_item - 1) / per_item); }
  // Chunks in the largest item.
  [[nodiscard]] std::size_t per_buffer() const { return static_cast<std::size_t>(std::min(per_item, chunks)); }
  [[nodiscard]] std::uint64_t first(int item) const { return static_cast<std::uint64_t>(item) * per_item; }
  // Chunks item may hold.
  [[nodiscard]] std::uint64_t room(int item) const {
    return std::min<std::uint64_t>(per_buffer(), chunks - first(item));
  }
};

// The chunks an item read into its buffer.
struct ItemChunks {
  std::uint64_t count = 0;     // chunks read
  std::size_t last_plain = 0;  // plain bytes of the last of them
  bool ends = false;           // the last of them is the body's last chunk

  [[nodiscard]] std::size_t plain(std::uint64_t j, std::size_t chunk) const {
    return j + 1 == count ? last_plain : chunk;
  }
  [[nodiscard]] bool last(std::uint64_t j) const { return ends && j + 1 == count; }
};

// The chunks of the item being read and of the one being worked on. Reading runs one item ahead
// of the work, so items two apart never use their entry at the same time.
class ItemTable {
public:
  ItemChunks& operator[](int item) { return entries_[static_cast<std::size_t>(item % 2)]; }

private:
  std::array<ItemChunks, 2> entries_{};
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

}  // namespace

std::optional<FileEncryptionFailure> encrypt_sealed(const Sealing& sealing, platform::File& input,
                                                    std::optional<std::uint64_t> length, platform::File& output,
                                                    const std::function<void()>& before_last_chunk) {
  using Failure = FileEncryptionFailure;
  const int exponent = sealing.fields.exponent;
  const auto plan = length ? std::optional(plan_for_plain(*length, exponent)) : std::nullopt;
  if (plan && plan->chunks > max_chunks) return Failure::source_too_large;
  const Groups groups(exponent, plan ? std::optional(plan->chunks) : std::nullopt);
  auto ciphers = ciphers_for(sealing);
  if (!all_ok(ciphers)) return Failure::keys_not_derived;
  if (!output.write(sealing.bytes)) return Failure::chunk_not_written;

  // Each chunk is read to its place in the buffer, sealed there and its tag put behind it, so a
  // group leaves as one piece. With the length known each chunk is read to its planned size;
  // without, a chunk the input cannot fill is the last.
  const std::size_t stride = groups.chunk + tag_size;
  ItemTable items;
  std::atomic<bool> body_ended = false;  // the last chunk was read
  const ChunkStages stages{
      .read = [&](int item, std::span<std::uint8_t> buffer) {
        ItemChunks& chunks = items[item];
        chunks = {};
        for (std::uint64_t j = 0; j < groups.room(item) && !chunks.ends; ++j) {
          const bool planned_last = plan && groups.first(item) + j + 1 == plan->chunks;
          const auto into = buffer.subspan(j * stride, planned_last ? plan->last_plain : groups.chunk);
          const auto got = input.read(into);
          if (!got || (plan && *got != into.size())) return false;
          chunks = {j + 1, *got, plan ? planned_last : *got < groups.chunk};
        }
        if (chunks.ends) body_ended = true;
        return true;
      },
      .work = [&](int item, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
        const ItemChunks& chunks = items[item];
        const auto sealed = for_each_chunk(ciphers, chunks.count, [&](ChunkCipher& cipher, std::uint64_t j) {
          const auto data = buffer.subspan(j * stride, chunks.plain(j, groups.chunk));
          return cipher.seal(groups.first(item) + j, chunks.last(j), data,
                             buffer.subspan(j * stride + data.size()).first<tag_size>());
        });
        if (!sealed) return std::nullopt;
        return buffer.first((chunks.count - 1) * stride + chunks.last_plain + tag_size);
      },
      .write = [&](std::span<const std::uint8_t> bytes) { return platform::write_behind(output, bytes); },
      .before_last_read = plan ? before_last_chunk : std::function<void()>{},
      .ended = [&](int item) { return items[item].ends; },
  };
  if (const auto failure = run_overlapped(groups.items(), groups.per_buffer() * stride, stages)) {
    return failure->stage == ChunkStage::write ? Failure::chunk_not_written : Failure::chunk_not_read;
  }
  // Every chunk a file may have was full: the input holds more.
  if (!body_ended) return Failure::source_too_large;
  return std::nullopt;
}

std::variant<Sealing, HeaderFailure> open_header(const FileCipherServices& services,
                                                 std::span<const std::uint8_t, header_size> bytes,
                                                 std::string_view password) {
  StrongKeyCache own;
  return open_header(services.strong_keys ? *services.strong_keys : own, bytes, password);
}

std::optional<FileEncryptionFailure> encrypt_stream(const FileCipherServices& services, platform::File& input,
                                                    std::optional<std::uint64_t> length, platform::File& output,
                                                    std::string_view password) {
  StrongKeyCache own;
  const auto sealing = new_header(services.strong_keys ? *services.strong_keys : own, password);
  if (!sealing) return FileEncryptionFailure::keys_not_derived;
  return encrypt_sealed(*sealing, input, length, output, services.before_last_chunk);
}

std::optional<FileDecryptionFailure> decrypt_body(const Sealing& sealing, platform::File& input,
                                                  std::optional<ChunkPlan> plan, platform::File& output) {
  using Failure = FileDecryptionFailure;
  const Groups groups(sealing.fields.exponent, plan ? std::optional(plan->chunks) : std::nullopt);
  auto ciphers = ciphers_for(sealing);
  if (!all_ok(ciphers)) return Failure::keys_not_derived;

  // Each chunk is read with its tag to its place in a run of plain bytes, and the tag moved behind
  // the room for the plain bytes of a whole item (and a tag more, which the read of the item's
  // last chunk reaches), so the opened item leaves as one piece. A read that comes short of a
  // full chunk and its tag met the end of the body: that chunk is the last.
  const std::size_t stride = groups.chunk + tag_size;
  const std::size_t tags_at = groups.per_buffer() * groups.chunk + tag_size;
  const auto tag_at = [&](std::span<std::uint8_t> buffer, std::uint64_t j) {
    return buffer.subspan(tags_at + j * tag_size).first<tag_size>();
  };
  ItemTable items;
  std::atomic<bool> body_ended = false;  // the last chunk was read
  // A body that ends before a tag: damaged, unlike a read that fails.
  std::atomic<bool> wrong_size = false;
  const ChunkStages stages{
      .read = [&](int item, std::span<std::uint8_t> buffer) {
        ItemChunks& chunks = items[item];
        chunks = {};
        for (std::uint64_t j = 0; j < groups.room(item) && !chunks.ends; ++j) {
          const auto unit = buffer.subspan(j * groups.chunk, stride);
          const auto got = input.read(unit);
          if (!got) return false;
          if (*got < tag_size) {
            wrong_size = true;
            return false;
          }
          const std::size_t plain = *got - tag_size;
          std::ranges::copy(unit.subspan(plain, tag_size), tag_at(buffer, j).begin());
          chunks = {j + 1, plain, *got < stride};
        }
        if (chunks.ends) body_ended = true;
        return true;
      },
      .work = [&](int item, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
        const ItemChunks& chunks = items[item];
        const auto authentic = for_each_chunk(ciphers, chunks.count, [&](ChunkCipher& cipher, std::uint64_t j) {
          const auto data = buffer.subspan(j * groups.chunk, chunks.plain(j, groups.chunk));
          return cipher.open(groups.first(item) + j, chunks.last(j), data, tag_at(buffer, j));
        });
        if (!authentic) return std::nullopt;
        return buffer.first((chunks.count - 1) * groups.chunk + chunks.last_plain);
      },
      .write = [&](std::span<const std::uint8_t> bytes) { return platform::write_behind(output, bytes); },
      .ended = [&](int item) { return items[item].ends; },
  };
  if (const auto failure = run_overlapped(groups.items(), tags_at + groups.per_buffer() * tag_size, stages)) {
    if (failure->stage == ChunkStage::write) return Failure::chunk_not_written;
    return failure->stage == ChunkStage::work || wrong_size ? Failure::damaged : Failure::chunk_not_unsealed;
  }
  // More chunks than planned, or than a file may have.
  if (!body_ended) return Failure::damaged;
  return std::nullopt;
}

PasswordCheckFailure check_failure(HeaderFailure failure) {
  switch (failure) {
    case HeaderFailure::damaged: return PasswordCheckFailure::not_encrypted;
    case HeaderFailure::wrong_password: return PasswordCheckFailure::wrong_password;
    case HeaderFailure::keys_not_derived: return PasswordCheckFailure::keys_not_derived;
  }
  return PasswordCheckFailure::not_encrypted;
}

std::optional<StreamDecryptionFailure> decrypt_stream(const FileCipherServices& services, platform::File& input,
                                                      platform::File& output, std::string_view password) {
  HeaderBytes bytes{};
  const auto got = input.read(bytes);
  if (!got) return PasswordCheckFailure::not_opened;
  if (*got != header_size) return PasswordCheckFailure::not_encrypted;
  const auto opened = open_header(services, bytes, password);
  if (const auto* failure = std::get_if<HeaderFailure>(&opened)) return check_failure(*failure);
  if (const auto failure = decrypt_body(std::get<Sealing>(opened), input, std::nullopt, output)) return *failure;
  return std::nullopt;
}

}  // namespace quillet::format::strong
