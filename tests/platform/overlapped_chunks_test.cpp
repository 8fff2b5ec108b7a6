/*
 * Tests run_overlapped, which passes items through read, work and write stages over a few reused
 * buffers. A Recorder supplies stages that log each item under a mutex, since the stages run
 * beside one another, and it can fail a chosen stage at a chosen item. The tests check the order
 * of the stages, the number of buffers used, which failure is reported, how an input that ends
 * early stops the reading, that the stages really overlap, and when the before-last-read hook
 * runs.
 */
#include "platform/overlapped_chunks.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillet::platform {
namespace {

// Stages over items whose bytes are their own number: read writes it into the buffer, work adds
// 100, write records it. The stage named in fail_* fails at that item.
struct Recorder {
  int fail_read = -1;
  int fail_work = -1;
  int fail_write = -1;
  std::mutex mutex;
  std::vector<int> read, worked, written;
  // Distinct buffer addresses handed to read, so a test can count how many buffers served.
  std::set<const std::uint8_t*> buffers;

  ChunkStages stages() {
    return {
        .read = [this](int i, std::span<std::uint8_t> buffer) {
          {
            const std::lock_guard lock(mutex);
            read.push_back(i);
            buffers.insert(buffer.data());
          }
          buffer[0] = static_cast<std::uint8_t>(i);
          return i != fail_read;
        },
        .work = [this](int i, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
          {
            const std::lock_guard lock(mutex);
            worked.push_back(buffer[0]);
          }
          // Write subtracts the 100 again, so written holds the item numbers only when work ran on
          // the buffer before it reached write.
          buffer[0] = static_cast<std::uint8_t>(buffer[0] + 100);
          if (i == fail_work) return std::nullopt;
          // Only the first byte goes on to write: the span work returns is what write receives.
          return buffer.first(1);
        },
        .write = [this](std::span<const std::uint8_t> bytes) {
          const std::lock_guard lock(mutex);
          written.push_back(bytes[0] - 100);
          return bytes[0] - 100 != fail_write;
        },
    };
  }
};

std::vector<int> up_to(int n) {
  std::vector<int> items;
  for (int i = 0; i < n; ++i) items.push_back(i);
  return items;
}

TEST(RunOverlapped, EveryItemIsReadWorkedAndWrittenInOrderInThreeBuffers) {
  for (const int count : {0, 1, 2, 3, 10}) {
    Recorder r;
    EXPECT_EQ(run_overlapped(count, 16, r.stages()), std::nullopt) << count;
    EXPECT_EQ(r.read, up_to(count));
    EXPECT_EQ(r.worked, up_to(count));
    EXPECT_EQ(r.written, up_to(count));
    // At most three buffers serve, one each for reading ahead, working and writing behind; fewer
    // items use fewer buffers, for example two items use two.
    EXPECT_EQ(r.buffers.size(), static_cast<std::size_t>(std::min(count, 3)));
  }
}

TEST(RunOverlapped, TheFirstFailureIsTheOneALoopWouldHaveMet) {
  struct Case {
    const char* name;
    int fail_read, fail_work, fail_write;
    ChunkFailure expected;
    int written;  // items handed to write
  };
  // The reported failure is the one a plain loop over the items would meet first. With read
  // failing at 5 and write at 4, item 4 is written and fails before item 5 would be read, so the
  // write wins and five items reach write. With read and write both failing at item 4, the read of
  // item 4 comes first, so the read wins and only items 0 to 3 are written.
  const Case cases[] = {
      {"read of the first item", 0, -1, -1, {ChunkStage::read, 0}, 0},
      {"read in the middle", 4, -1, -1, {ChunkStage::read, 4}, 4},
      {"work in the middle", -1, 4, -1, {ChunkStage::work, 4}, 4},
      {"write of the last item", -1, -1, 9, {ChunkStage::write, 9}, 10},
      {"write before a failed read", 5, -1, 4, {ChunkStage::write, 4}, 5},
      {"write before a failed work", -1, 5, 4, {ChunkStage::write, 4}, 5},
      {"work before a failed read", 5, 4, -1, {ChunkStage::work, 4}, 4},
      {"write before a failed read of the same item", 4, -1, 4, {ChunkStage::read, 4}, 4},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.fail_read = c.fail_read;
    r.fail_work = c.fail_work;
    r.fail_write = c.fail_write;
    EXPECT_EQ(run_overlapped(10, 16, r.stages()), c.expected) << c.name;
    EXPECT_EQ(r.written, up_to(c.written)) << c.name;
  }
}

TEST(RunOverlapped, AnInputThatEndsStopsTheReadingAndWithoutAWriterTwoBuffersServe) {
  struct Case {
    const char* name;
    int count;
    int ends_at;  // the item the input ends with
    bool writer;
    int fail_write;
    std::optional<ChunkFailure> expected;
    std::size_t buffers;
  };
  const Case cases[] = {
      {"ends in the middle", 10, 4, true, -1, std::nullopt, 3},
      {"ends with the first item", 10, 0, true, -1, std::nullopt, 3},
      {"no writer", 10, 4, false, -1, std::nullopt, 2},
      {"no writer, no end in sight", 1 << 30, 6, false, -1, std::nullopt, 2},
      {"the write of the item it ends with fails", 10, 4, true, 4, ChunkFailure{ChunkStage::write, 4}, 3},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.fail_write = c.fail_write;
    ChunkStages stages = r.stages();
    // An empty write stage means there is no writer, and then two buffers suffice.
    if (!c.writer) stages.write = {};
    // Once ended reports the item the input ends with, no later item is read, even when the count
    // is 1 << 30.
    stages.ended = [&](int item) { return item == c.ends_at; };
    EXPECT_EQ(run_overlapped(c.count, 16, stages), c.expected) << c.name;
    EXPECT_EQ(r.read, up_to(c.ends_at + 1)) << c.name;
    EXPECT_EQ(r.worked, up_to(c.ends_at + 1)) << c.name;
    EXPECT_EQ(r.written, c.writer ? up_to(c.ends_at + 1) : std::vector<int>{}) << c.name;
    // The min covers an input ending at item 0, where one buffer is enough.
    EXPECT_EQ(r.buffers.size(), std::min(c.buffers, static_cast<std::size_t>(c.ends_at + 1))) << c.name;
  }
}

TEST(RunOverlapped, ReadingAheadAndWritingBehindRunBesideTheWork) {
  // Work on item 1 waits until item 2 is being read and item 0 being written; without the
  // overlap it would wait forever, so it gives up after a while and the test fails.
  std::mutex mutex;
  std::condition_variable changed;
  bool reading_2 = false, writing_0 = false;
  const ChunkStages stages{
      .read = [&](int i, std::span<std::uint8_t>) {
        const std::lock_guard lock(mutex);
        reading_2 = reading_2 || i == 2;
        changed.notify_all();
        return true;
      },
      .work = [&](int i, std::span<std::uint8_t> buffer) -> std::optional<std::span<const std::uint8_t>> {
        if (i == 1) {
          std::unique_lock lock(mutex);
          // If the overlap is missing, work gives up after 20 seconds and fails, so run_overlapped
          // reports a failure and the expectation below catches it instead of hanging.
          if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return reading_2 && writing_0; })) return std::nullopt;
        }
        return buffer;
      },
      .write = [&](std::span<const std::uint8_t>) {
        const std::lock_guard lock(mutex);
        writing_0 = true;
        changed.notify_all();
        return true;
      },
  };
  EXPECT_EQ(run_overlapped(4, 8, stages), std::nullopt);
}

TEST(RunOverlapped, TheHookRunsOnceBeforeTheLastItemIsRead) {
  for (const int count : {1, 5}) {
    Recorder r;
    ChunkStages stages = r.stages();
    int hooked = 0;
    std::size_t reads_before = 0;
    // The hook records how many reads had already been made; the expected count - 1 means it runs
    // after every earlier read and before the last, even for a single item.
    stages.before_last_read = [&] {
      ++hooked;
      const std::lock_guard lock(r.mutex);
      reads_before = r.read.size();
    };
    EXPECT_EQ(run_overlapped(count, 4, stages), std::nullopt);
    EXPECT_EQ(hooked, 1) << count;
    EXPECT_EQ(reads_before, static_cast<std::size_t>(count - 1)) << count;
  }
}

}  // namespace
}  // namespace quillet::platform
