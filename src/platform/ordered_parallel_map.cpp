#include "platform/ordered_parallel_map.h"

#include <algorithm>
#include <deque>
#include <future>
#include <system_error>
#include <thread>

namespace quillet::platform {
namespace {

// Starts the work on a thread of its own; without a thread to spare, it runs when it is waited for.
std::future<void> start(const OrderedSteps& steps, int item) {
  const auto task = [&steps, item] { steps.work(item); };
  try {
    return std::async(std::launch::async, task);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, task);
  }
}

}  // namespace

void run_in_order(int count, int at_once, const OrderedSteps& steps) {
  at_once = std::max(at_once, 1);
  // The items started and not yet taken, from the first of them on; a future's destructor waits
  // for its work, so no work outlives this call.
  std::deque<std::future<void>> running;
  int first = 0;  // the next item to take
  int next = 0;   // the next item to start
  const auto may_start = [&](int item) {
    if (item >= count || item - first >= at_once) return false;
    for (int earlier = first; earlier < item; ++earlier) {
      if (steps.waits_for && steps.waits_for(item, earlier)) return false;
    }
    return true;
  };
  while (first < count) {
    while (may_start(next)) running.push_back(start(steps, next++));
    running.front().get();
    running.pop_front();
    steps.take(first++);
  }
}

int core_count() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace quillet::platform
