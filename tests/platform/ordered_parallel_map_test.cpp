#include "platform/ordered_parallel_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace quillet::platform {
namespace {

// Items that record when they start and end. An item may wait (a few seconds at most) until another
// has ended, or until so many items run at once.
struct Log {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
  std::vector<int> ended;
  int running = 0;
  int most_running = 0;
  bool waited_in_vain = false;

  int work(int item, int until_ended = -1, int until_running = 0) {
    std::unique_lock lock(mutex);
    events.push_back("start " + std::to_string(item));
    most_running = std::max(most_running, ++running);
    changed.notify_all();
    const auto ready = [&] {
      return most_running >= until_running && (until_ended < 0 || std::ranges::count(ended, until_ended) > 0);
    };
    if (!changed.wait_for(lock, std::chrono::seconds(5), ready)) waited_in_vain = true;
    --running;
    ended.push_back(item);
    changed.notify_all();
    return item * 10;
  }
  void take(int item, int result) {
    const std::lock_guard lock(mutex);
    events.push_back("take " + std::to_string(item) + " " + std::to_string(result));
  }
  std::ptrdiff_t at(const std::string& event) const { return std::ranges::find(events, event) - events.begin(); }
};

TEST(OrderedParallelMap, ALaterItemFinishesFirstAndIsStillTakenInOrder) {
  Log log;
  ordered_parallel_map<int>(
      4, 2, [&](int item) { return log.work(item, item == 0 ? 1 : -1); },
      [&](int item, int result) { log.take(item, result); });
  EXPECT_FALSE(log.waited_in_vain) << "item 1 did not run while item 0 was at work";
  EXPECT_EQ(log.ended.front(), 1);
  std::vector<std::string> taken;
  for (const auto& event : log.events) {
    if (event.starts_with("take")) taken.push_back(event);
  }
  EXPECT_EQ(taken, (std::vector<std::string>{"take 0 0", "take 1 10", "take 2 20", "take 3 30"}));
}

TEST(OrderedParallelMap, AtMostSoManyAtOnceAndAnItemThatWaitsStartsAfterTheOneItWaitsFor) {
  struct Case {
    int at_once;
    int most;
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{0, 1}}) {
    Log log;
    // The first items wait until as many run as may.
    ordered_parallel_map<int>(
        6, c.at_once, [&](int item) { return log.work(item, -1, item < c.most ? c.most : 0); },
        [&](int item, int result) { log.take(item, result); });
    EXPECT_EQ(log.most_running, c.most) << c.at_once;
    EXPECT_FALSE(log.waited_in_vain) << c.at_once;
  }

  // Item 2 waits for item 0, item 1 for none: item 2 starts only once item 0 is taken, while item 1
  // runs beside item 0.
  Log log;
  ordered_parallel_map<int>(
      4, 4, [&](int item) { return log.work(item, item == 0 ? 1 : -1); },
      [&](int item, int result) { log.take(item, result); },
      [](int item, int earlier) { return item == 2 && earlier == 0; });
  EXPECT_LT(log.at("take 0 0"), log.at("start 2"));
  EXPECT_FALSE(log.waited_in_vain) << "item 1 waited";
  EXPECT_EQ(log.events.size(), 8u);
}

TEST(OrderedParallelMap, NoItemsTakesNothing) {
  int calls = 0;
  ordered_parallel_map<int>(0, 2, [&](int) { return ++calls; }, [&](int, int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quillet::platform
