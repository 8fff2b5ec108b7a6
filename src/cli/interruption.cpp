#include "cli/interruption.h"

#include "platform/output_file.h"

#include <mutex>
#include <set>

namespace quillet::cli {
namespace {

struct Restorers {
  std::mutex mutex;
  std::set<const std::function<void()>*> actions;
};

// Never destroyed: an interruption may arrive while main returns.
Restorers& restorers() {
  static Restorers& all = *new Restorers;
  return all;
}

}  // namespace

RestoreOnInterrupt::RestoreOnInterrupt(std::function<void()> restore) : restore_(std::move(restore)) {
  const std::lock_guard lock(restorers().mutex);
  restorers().actions.insert(&restore_);
}

RestoreOnInterrupt::~RestoreOnInterrupt() {
  const std::lock_guard lock(restorers().mutex);
  restorers().actions.erase(&restore_);
}

namespace detail {

void end_interrupted(const std::function<void()>& end_process) {
  // The lock is kept until the end, so the prompt cannot give the terminal back a second time.
  const std::lock_guard lock(restorers().mutex);
  for (const auto* restore : restorers().actions) (*restore)();
  platform::remove_unfinished_outputs(end_process);
}

}  // namespace detail
}  // namespace quillet::cli
