/*
 * Checks the guard for a running job: JobScope disables the given controls and shows a progress
 * sink for its lifetime, and it forwards progress only when the whole percentage changes.
 * Job::start puts up that guard on the calling thread, hands the routine to a JobLauncher, and
 * refuses a second start while a run is under way. It gives the guard back when the launcher
 * cannot start a thread. ThreadJobLauncher is checked to run its routine on another thread.
 */
#include "ui/jobs.h"
#include "support/fake_widgets.h"
#include "support/joinable_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillet::ui {
namespace {

// The panel and the bar start hidden, so each test can see the overlay show them and hide them
// again.
class JobScopeTest : public ::testing::Test {
protected:
  ui::FakeControl start_{ui::control_spec(ui::Kind::button, "开始加解密")};
  ui::FakeControl other_{ui::control_spec(ui::Kind::button, "开始文本解密")};
  ui::FakeControl panel_{[] {
    ui::ControlSpec s;
    s.visible = false;
    return s;
  }()};
  ui::FakeControl bar_{[] {
    ui::ControlSpec s;
    s.kind = ui::Kind::progress_bar;
    s.visible = false;
    return s;
  }()};
  BusyOverlay overlay_{&panel_, &bar_};
};

// The job leaves its scope in three ways, by falling off its end, by an early return and by an
// exception, and every way must restore the buttons and hide the overlay.
TEST_F(JobScopeTest, DisablesAndShowsWhileRunningAndRestoresOnEveryPath) {
  auto job = [&](int way_out) {
    JobScope scope({&start_, &other_}, &overlay_);
    EXPECT_FALSE(start_.enabled());
    EXPECT_FALSE(other_.enabled());
    EXPECT_TRUE(panel_.visible());
    EXPECT_TRUE(bar_.visible());
    scope.progress(40);
    EXPECT_EQ(bar_.progress(), 40);
    if (way_out == 1) return;
    if (way_out == 2) throw std::runtime_error("failed");
  };
  for (int way_out : {0, 1, 2}) {
    try {
      job(way_out);
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(start_.enabled()) << way_out;
    EXPECT_TRUE(other_.enabled()) << way_out;
    EXPECT_FALSE(panel_.visible()) << way_out;
    EXPECT_FALSE(bar_.visible()) << way_out;
  }
}

TEST_F(JobScopeTest, AnOverlayStartsFromZero) {
  // The bar is left at 90 to show that a new scope resets it and does not carry over an old run's
  // value.
  bar_.set_progress(90);
  JobScope scope({&start_}, &overlay_);
  EXPECT_EQ(bar_.progress(), 0);
}

// What a sink hears, in order: "show", a percentage, "hide".
class RecordingSink final : public ProgressSink {
public:
  void show() const override { heard.push_back("show"); }
  void progress(int percent) const override { heard.push_back(std::to_string(percent)); }
  void hide() const override { heard.push_back("hide"); }
  // Mutable because the sink's overrides are const.
  mutable std::vector<std::string> heard;
};

TEST(JobScope, TheSinkHearsOnlyChangesOfTheWholePercentage) {
  RecordingSink sink;
  {
    // Only changes of the whole percentage reach the sink: 0 matches the start value, a total of 0
    // gives no percentage, and 301/1000 is still 30. 999/1000 truncates to 99, not 100; show and
    // hide come from the scope's start and end.
    JobScope scope({}, &sink);
    scope.progress(0);
    scope.progress(std::int64_t{5}, std::int64_t{0});  // no total yet
    scope.progress(30);
    scope.progress(std::int64_t{301}, std::int64_t{1000});
    scope.progress(std::int64_t{999}, std::int64_t{1000});
    scope.progress(100);
  }
  EXPECT_EQ(sink.heard, (std::vector<std::string>{"show", "30", "99", "100", "hide"}));
}

TEST_F(JobScopeTest, ASecondStartWhileTheJobRunsIsRefusedBeforeAnyThreadStarts) {
  // The joinable launcher keeps the worker threads until join_all, so the test can see the job
  // while it is still running.
  test_support::JoinableJobLauncher threads;
  Job job(threads, &overlay_);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> runs{0};
  ASSERT_EQ(job.start({&start_, &other_}, [&](JobScope&) {
    ++runs;
    // The worker blocks here until release is set, which keeps the first run going while the
    // second start is tried.
    released.wait();
  }), Job::Start::started);
  // The guard is up on the calling thread, before the worker has done anything.
  EXPECT_FALSE(start_.enabled());
  EXPECT_FALSE(other_.enabled());
  EXPECT_TRUE(panel_.visible());
  // The refused routine never runs: runs ends at 1, not 101.
  EXPECT_EQ(job.start({&start_}, [&](JobScope&) { runs += 100; }), Job::Start::busy);
  release.set_value();
  threads.join_all();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(start_.enabled());
  EXPECT_TRUE(other_.enabled());
  EXPECT_FALSE(panel_.visible());

  // Once the run has ended the job starts again.
  EXPECT_EQ(job.start({&start_}, [&](JobScope&) { ++runs; }), Job::Start::started);
  threads.join_all();
  EXPECT_EQ(runs, 2);
}

TEST_F(JobScopeTest, AJobThatCannotStartGivesItsGuardBackAndMayStartLater) {
  class NoThreads final : public JobLauncher {
  public:
    // A launcher that cannot start a thread makes start return not_started.
    bool launch(std::function<void()>) override { return false; }
  } no_threads;
  Job job(no_threads, &overlay_);
  bool ran = false;
  EXPECT_EQ(job.start({&start_}, [&](JobScope&) { ran = true; }), Job::Start::not_started);
  // The second attempt also reports not_started, not busy, which shows the failed start left no
  // run marked as active.
  EXPECT_EQ(job.start({&start_}, [&](JobScope&) { ran = true; }), Job::Start::not_started);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(start_.enabled());
  EXPECT_FALSE(panel_.visible());
  EXPECT_FALSE(bar_.visible());
}

TEST(ThreadJobLauncher, RunsTheRoutineOnAnotherThread) {
  ThreadJobLauncher launcher;
  std::promise<std::thread::id> ran;
  ASSERT_TRUE(launcher.launch([&] { ran.set_value(std::this_thread::get_id()); }));
  auto id = ran.get_future();
  id.wait();
  EXPECT_NE(id.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace quillet::ui
