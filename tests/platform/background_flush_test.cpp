#include "platform/background_flush.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace quillet::platform {
namespace {

TEST(BackgroundFlush, OneFlushRunsAtATimeAndAFailureFailsEveryLaterWait) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> runs = 0;
  std::atomic<bool> succeed = true;
  BackgroundFlush flush([&] {
    ++runs;
    released.wait();
    return succeed.load();
  });
  constexpr auto least = BackgroundFlush::least_bytes;
  EXPECT_TRUE(flush.wait()) << "nothing ran yet";
  flush.start(least - 1);  // too little written
  flush.start(least);
  flush.start(3 * least);  // the first is still running
  release.set_value();
  EXPECT_TRUE(flush.wait());
  EXPECT_EQ(runs, 1);

  flush.start(2 * least - 1);  // too little since the last one started
  EXPECT_TRUE(flush.wait());
  EXPECT_EQ(runs, 1);

  succeed = false;
  flush.start(2 * least);
  EXPECT_FALSE(flush.wait());
  flush.start(4 * least);  // a failure seen stays seen; no flush is wasted after it
  EXPECT_FALSE(flush.wait());
  EXPECT_EQ(runs, 2);
}

TEST(BackgroundFlush, ARunningFlushIsWaitedForWhenItsOwnerGoes) {
  std::atomic<bool> finished = false;
  {
    BackgroundFlush flush([&] {
      finished = true;
      return true;
    });
    flush.start(BackgroundFlush::least_bytes);
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace quillet::platform
