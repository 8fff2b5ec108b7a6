#include "zip/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quillet::zip {
namespace {

// zlib's level 6, the level of common zip tools: with every block primed by the window before it,
// the archive comes out within a fraction of a percent of theirs.
constexpr int deflate_level = 6;
constexpr std::size_t window_size = std::size_t{32} << 10;
constexpr std::size_t max_block_size = std::size_t{64} << 20;
constexpr std::size_t max_threads = 8;
// The first bytes of a block are deflated and flushed before the rest: when they do not shrink,
// the block is taken for incompressible and stored without deflating the rest.
constexpr std::size_t probe_size = std::size_t{32} << 10;
constexpr std::size_t max_stored_piece = 0xFFFF;
constexpr std::size_t stored_header_size = 5;

// A block as stored deflate blocks: each piece behind a header of five bytes, at least one piece.
std::size_t stored_size(std::size_t n) {
  return n + stored_header_size * std::max<std::size_t>(1, (n + max_stored_piece - 1) / max_stored_piece);
}

class Deflater {
public:
  Deflater() { ok_ = deflateInit2(&z_, deflate_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }
  z_stream& stream() { return z_; }

private:
  z_stream z_{};
  bool ok_ = false;
};

struct Block {
  std::unique_ptr<std::uint8_t[]> input;   // the window before the block, then the block
  std::unique_ptr<std::uint8_t[]> output;  // the block's part of the stream
  std::size_t window = 0;
  std::size_t size = 0;
  bool last = false;  // ends the stream
  std::size_t produced = 0;
  std::uint32_t crc = 0;
  bool failed = false;
  bool done = false;  // the output is ready; guarded by the workers' mutex while they run

  std::uint8_t* data() const { return input.get() + window; }
};

// Byte-aligned stored blocks; the stream before them ends on a byte boundary (a sync flush, or
// nothing at all).
void store(Block& b) {
  std::uint8_t* out = b.output.get();
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(max_stored_piece, b.size - at);
    const auto n16 = static_cast<std::uint16_t>(n);
    *out++ = b.last && at + n == b.size ? 1 : 0;
    *out++ = static_cast<std::uint8_t>(n16 & 0xFF);
    *out++ = static_cast<std::uint8_t>(n16 >> 8);
    *out++ = static_cast<std::uint8_t>(~n16 & 0xFF);
    *out++ = static_cast<std::uint8_t>((~n16 >> 8) & 0xFF);
    if (n > 0) std::memcpy(out, b.data() + at, n);
    out += n;
    at += n;
  } while (at < b.size);
  b.produced = static_cast<std::size_t>(out - b.output.get());
}

// Deflates the block, primed with its window, up to a byte boundary (a sync flush), or to the end
// of the stream for the last block; stores it when that comes out no smaller.
void compress(Deflater& deflater, Block& b) {
  b.crc = static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size)));
  z_stream& z = deflater.stream();
  if (!deflater.ok() || deflateReset(&z) != Z_OK ||
      (b.window > 0 && deflateSetDictionary(&z, b.input.get(), static_cast<uInt>(b.window)) != Z_OK)) {
    b.failed = true;
    return;
  }
  const std::size_t capacity = stored_size(b.size);
  z.next_in = b.data();
  z.next_out = b.output.get();
  z.avail_out = static_cast<uInt>(capacity);
  bool shrinks = true;
  std::size_t rest = b.size;
  if (b.size > probe_size) {
    z.avail_in = static_cast<uInt>(probe_size);
    if (deflate(&z, Z_BLOCK) == Z_STREAM_ERROR) {
      b.failed = true;
      return;
    }
    shrinks = z.avail_in == 0 && z.total_out < probe_size;
    rest -= probe_size;
  }
  if (shrinks) {
    z.avail_in = static_cast<uInt>(rest);
    const int status = deflate(&z, b.last ? Z_FINISH : Z_SYNC_FLUSH);
    if (status == Z_STREAM_ERROR) {
      b.failed = true;
      return;
    }
    // Out of room: the deflated block would be no smaller than the stored one.
    shrinks = b.last ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0;
  }
  if (shrinks) {
    b.produced = capacity - z.avail_out;
  } else {
    store(b);
  }
}

// Threads that compress the blocks handed to them, each with a deflater of its own. Without any
// thread (none could be started), a block is compressed when it is handed over.
class Workers {
public:
  explicit Workers(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { run(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    if (threads_.empty()) own_ = std::make_unique<Deflater>();
  }
  // Waits for the blocks being compressed; those still queued are left as they are.
  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (auto& thread : threads_) thread.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void hand_over(Block& b) {
    b.done = false;
    if (own_) {
      compress(*own_, b);
      b.done = true;
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(&b);
    }
    queued_.notify_one();
  }

  void wait_for(const Block& b) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return b.done; });
  }

private:
  void run() {
    Deflater deflater;
    for (;;) {
      Block* b = nullptr;
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        b = queue_.front();
        queue_.pop_front();
      }
      compress(deflater, *b);
      {
        const std::lock_guard lock(mutex_);
        b->done = true;
      }
      finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  std::deque<Block*> queue_;
  bool stopping_ = false;
  std::unique_ptr<Deflater> own_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::variant<DeflateTotals, DeflateFailure> deflate_in_blocks(const ReadInput& read, const WriteOutput& write,
                                                              const DeflateLayout& layout) {
  const std::size_t block_size = std::clamp<std::size_t>(layout.block_size, 1, max_block_size);
  static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::clamp<std::size_t>(layout.threads > 0 ? layout.threads : cores, 1, max_threads);
  // Each worker has a block to compress and one waiting, and one more is read or written.
  const std::size_t slots = 2 * threads + 1;
  std::vector<Block> blocks(slots);
  Workers workers(threads);  // declared after the blocks: stops before they go

  DeflateTotals totals;
  std::uint64_t next_read = 0;
  std::uint64_t next_write = 0;
  bool read_all = false;
  for (;;) {
    if (!read_all && next_read - next_write < slots) {
      Block& b = blocks[next_read % slots];
      if (!b.input) {
        b.input = std::make_unique_for_overwrite<std::uint8_t[]>(window_size + block_size);
        b.output = std::make_unique_for_overwrite<std::uint8_t[]>(stored_size(block_size));
      }
      b.window = 0;
      if (next_read > 0) {
        const Block& before = blocks[(next_read - 1) % slots];
        b.window = std::min(window_size, before.size);
        std::memcpy(b.input.get(), before.data() + before.size - b.window, b.window);
      }
      b.size = 0;
      while (b.size < block_size) {
        const auto got = read(std::span(b.data() + b.size, block_size - b.size));
        if (!got) return DeflateFailure::read;
        if (*got == 0) break;
        b.size += *got;
      }
      // A block that comes out short is the last, even an empty one after a full block.
      b.last = read_all = b.size < block_size;
      workers.hand_over(b);
      ++next_read;
      continue;
    }
    if (next_write == next_read) break;
    Block& b = blocks[next_write % slots];
    workers.wait_for(b);
    if (b.failed) return DeflateFailure::compress;
    if (!write(std::span<const std::uint8_t>(b.output.get(), b.produced))) return DeflateFailure::write;
    totals.crc = static_cast<std::uint32_t>(crc32_combine(totals.crc, b.crc, static_cast<z_off_t>(b.size)));
    totals.size += b.size;
    totals.compressed += b.produced;
    ++next_write;
  }
  return totals;
}

}  // namespace quillet::zip
