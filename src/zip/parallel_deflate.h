// Deflate on every core: the input is cut into blocks that are compressed side by side, each
// primed with the 32 KiB before it, and joined into one raw deflate stream as if one compressor
// had made it. A block that does not shrink goes into the stream as stored blocks. A bounded
// number of blocks is in memory whatever the size of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>

namespace quillet::zip {

struct DeflateLayout {
  std::size_t block_size = std::size_t{1} << 20;
  std::size_t threads = 0;  // 0: one for each core, up to eight
};

// Fills the buffer from the input, in order: the count read (0 at the end), nullopt on failure.
using ReadInput = std::function<std::optional<std::size_t>(std::span<std::uint8_t> buffer)>;
// Takes the next bytes of the stream; false on failure.
using WriteOutput = std::function<bool(std::span<const std::uint8_t> bytes)>;

struct DeflateTotals {
  std::uint64_t size = 0;        // bytes read
  std::uint64_t compressed = 0;  // bytes of the stream
  std::uint32_t crc = 0;         // CRC-32 of the bytes read
};

enum class DeflateFailure { read, write, compress };

// Deflates everything read into one raw deflate stream (level 6, with shorter match searches),
// written in order.
[[nodiscard]] std::variant<DeflateTotals, DeflateFailure> deflate_in_blocks(const ReadInput& read,
                                                                            const WriteOutput& write,
                                                                            const DeflateLayout& layout = {});

}  // namespace quillet::zip
