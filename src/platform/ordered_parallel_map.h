// Work on the items of a list several at a time, each result taken in the list's order as soon as
// it and every one before it are ready: a batch of files keeps every core busy while its lines
// still come out in the order the files were given.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillet::platform {

struct OrderedSteps {
  // Works on the item: on a thread of its own, or, without a thread to spare, on the calling thread
  // when the item's turn to be taken comes.
  std::function<void(int item)> work;
  // Takes the item's result on the calling thread, in the items' order, once its work is done.
  std::function<void(int item)> take;
  // Whether item must not start before earlier, an item before it, has been taken (they touch the
  // same file, say); may be empty: every item may start beside any other.
  std::function<bool(int item, int earlier)> waits_for = {};
};

// Runs work and take over items 0 to count - 1. Items start in order, and at most at_once of them
// have started and not yet been taken; at_once 1 is a loop doing one item at a time.
void run_in_order(int count, int at_once, const OrderedSteps& steps);

// The number of items worth working on at once: the number of processor cores.
[[nodiscard]] int core_count();

// run_in_order where work(item) returns a Result that take(item, result) is given.
template <class Result, class Work, class Take>
void ordered_parallel_map(int count, int at_once, Work work, Take take,
                          std::function<bool(int item, int earlier)> waits_for = {}) {
  std::vector<std::optional<Result>> results(static_cast<std::size_t>(count > 0 ? count : 0));
  const auto slot = [&results](int item) -> std::optional<Result>& { return results[static_cast<std::size_t>(item)]; };
  run_in_order(count, at_once,
               {.work = [&](int item) { slot(item).emplace(work(item)); },
                .take =
                    [&](int item) {
                      take(item, std::move(*slot(item)));
                      slot(item).reset();
                    },
                .waits_for = std::move(waits_for)});
}

}  // namespace quillet::platform
