// Overlapped chunk I/O: while one item is worked on, the next one is read and the one before
// written, so reading, the work and writing run side by side. Three buffers are used whatever the
// number of items (two when nothing is written). The file cipher and the file digest both read
// through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace quillet::platform {

struct ChunkStages {
  // Fills the item's bytes into its buffer, reading the input in order; false on failure.
  std::function<bool(int item, std::span<std::uint8_t> buffer)> read;
  // Works on the item in its buffer and returns the bytes to write; nullopt on failure.
  std::function<std::optional<std::span<const std::uint8_t>>(int item, std::span<std::uint8_t> buffer)> work;
  // Writes bytes to the output, in order; false on failure. May be empty: nothing is written.
  std::function<bool(std::span<const std::uint8_t> bytes)> write = {};
  // Called just before the last item starts being read; may be empty.
  std::function<void()> before_last_read = {};
  // Called on the calling thread once the item has been read: true when the input ended with it,
  // so no item after it is read. May be empty: every item up to the count is read.
  std::function<bool(int item)> ended = {};
};

enum class ChunkStage { read, work, write };

struct ChunkFailure {
  ChunkStage stage;
  int item;
  bool operator==(const ChunkFailure&) const = default;
};

// Runs read, work and write over items 0 to count - 1 (or to the item the input ended with), each
// in a buffer of buffer_size bytes: read runs one item ahead of work and write one behind, on
// threads of their own, and work and the hooks run on the calling thread. The stages stop at the
// first failure, which is the one a loop doing one thing at a time would have met first; nullopt
// when every stage succeeded.
[[nodiscard]] std::optional<ChunkFailure> run_overlapped(int count, std::size_t buffer_size, const ChunkStages& stages);

}  // namespace quillet::platform
