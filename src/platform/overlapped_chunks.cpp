#include "platform/overlapped_chunks.h"

#include "platform/chunk_buffer.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

namespace quillet::platform {
namespace {

// One being read and one worked on, and one being written when there is a writer.
constexpr int buffers_without_writing = 2;
constexpr int buffers_with_writing = 3;

// Starts task on a thread of its own; without a thread to spare, it runs when its result is asked.
template <class Task>
std::future<bool> start(Task task) {
  try {
    return std::async(std::launch::async, task);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, task);
  }
}

// A single item has nothing to overlap with: its stages run one after another on this thread,
// which saves a small file the start of two threads.
std::optional<ChunkFailure> run_alone(std::size_t buffer_size, const ChunkStages& stages) {
  ChunkBuffer buffer(buffer_size);
  if (stages.before_last_read) stages.before_last_read();
  if (!stages.read(0, buffer.span())) return ChunkFailure{ChunkStage::read, 0};
  const auto bytes = stages.work(0, buffer.span());
  if (!bytes) return ChunkFailure{ChunkStage::work, 0};
  if (stages.write && !stages.write(*bytes)) return ChunkFailure{ChunkStage::write, 0};
  return std::nullopt;
}

}  // namespace

std::optional<ChunkFailure> run_overlapped(int count, std::size_t buffer_size, const ChunkStages& stages) {
  if (count <= 0) return std::nullopt;
  if (count == 1) return run_alone(buffer_size, stages);
  const int buffer_count = std::min(count, stages.write ? buffers_with_writing : buffers_without_writing);
  // Declared before the futures, so no task outlives its buffer on any return path.
  std::vector<ChunkBuffer> buffers;
  buffers.reserve(static_cast<std::size_t>(buffer_count));
  for (int b = 0; b < buffer_count; ++b) buffers.emplace_back(buffer_size);
  const auto buffer = [&](int item) { return buffers[static_cast<std::size_t>(item % buffer_count)].span(); };

  const auto start_reading = [&](int item) {
    if (item == count - 1 && stages.before_last_read) stages.before_last_read();
    return start([&stages, item, into = buffer(item)] { return stages.read(item, into); });
  };
  std::future<bool> reading = start_reading(0);
  std::future<bool> writing;  // of the item before the current one
  const auto written = [&] { return !writing.valid() || writing.get(); };

  // Item i - 1 was written before item i is read in a loop doing one thing at a time, so a
  // failure to write it comes first.
  int item = 0;
  for (bool last = false; !last; ++item) {
    if (!reading.get()) {
      return written() ? ChunkFailure{ChunkStage::read, item} : ChunkFailure{ChunkStage::write, item - 1};
    }
    last = item + 1 == count || (stages.ended && stages.ended(item));
    // The next item's buffer last held the item buffer_count - 1 before it, whose work and
    // writing have finished.
    if (!last) reading = start_reading(item + 1);
    const auto bytes = stages.work(item, buffer(item));
    if (!written()) return ChunkFailure{ChunkStage::write, item - 1};
    if (!bytes) return ChunkFailure{ChunkStage::work, item};
    if (stages.write) writing = start([&stages, out = *bytes] { return stages.write(out); });
  }
  if (!written()) return ChunkFailure{ChunkStage::write, item - 1};
  return std::nullopt;
}

}  // namespace quillet::platform
