/*
 * Checks TaskbarProgress, which shows the progress of running jobs on a taskbar button. Each job's
 * TaskbarProgress::Sink passes every event to both the taskbar and the job's own sink. The button
 * shows the mean percentage of the jobs in progress and turns to the error state on a failure. A
 * job's failure ends with that job, and the button is cleared when no job is left.
 */
#include "ui/jobs.h"
#include "ui/taskbar_progress.h"
#include "support/fake_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::ui {
namespace {

using State = TaskbarState;

// What the job's own sink hears, in order.
class RecordingSink final : public ProgressSink {
public:
  void show() const override { heard.push_back("show"); }
  void progress(int percent) const override { heard.push_back(std::to_string(percent)); }
  void failed() const override { heard.push_back("failed"); }
  void hide() const override { heard.push_back("hide"); }
  mutable std::vector<std::string> heard;
};

// With the inline launcher the routine has run before start returns, so the button's record can be
// read right after.
class TaskbarProgressTest : public ::testing::Test {
protected:
  FakeTaskbarButton button_;
  TaskbarProgress taskbar_{button_};
  RecordingSink overlay_;
  TaskbarProgress::Sink sink_{taskbar_, overlay_};
  InlineJobLauncher launcher_;
  Job job_{launcher_, &sink_};
};

TEST_F(TaskbarProgressTest, AJobShowsItsProgressOnTheButtonAndClearsItAtTheEnd) {
  ASSERT_EQ(job_.start({}, [](JobScope& scope) {
    scope.progress(40);
    scope.progress(std::int64_t{100}, std::int64_t{100});
  }), Job::Start::started);
  // Show adds a normal 0, each progress adds its percentage, and the end of the run adds a cleared
  // state.
  EXPECT_EQ(button_.shown(), (std::vector<TaskbarShown>{
                                 {State::normal, 0}, {State::normal, 40}, {State::normal, 100}, {State::none, 0}}));
  EXPECT_EQ(overlay_.heard, (std::vector<std::string>{"show", "40", "100", "hide"}));
}

TEST_F(TaskbarProgressTest, AFailureTurnsTheButtonToErrorUntilTheJobEnds) {
  ASSERT_EQ(job_.start({}, [](JobScope& scope) {
    scope.progress(30);
    scope.failed();
    scope.progress(60);
    scope.failed();  // a second failed file: the button is in the error state already
  }), Job::Start::started);
  // Failing keeps the percentage at 30 and only changes the state; later progress stays in the
  // error state, and the second failure adds no entry.
  EXPECT_EQ(button_.shown(), (std::vector<TaskbarShown>{{State::normal, 0},
                                                         {State::normal, 30},
                                                         {State::error, 30},
                                                         {State::error, 60},
                                                         {State::none, 0}}));
  EXPECT_EQ(overlay_.heard, (std::vector<std::string>{"show", "30", "failed", "60", "hide"}));

  // The next run starts clean.
  ASSERT_EQ(job_.start({}, [](JobScope&) {}), Job::Start::started);
  // Index 5 is the first entry of the second run, after the five of the first.
  EXPECT_EQ(button_.shown().at(5), (TaskbarShown{State::normal, 0}));
}

// Two sinks share one taskbar: 80 and 0 give 40; 80 and 20 give 50; after second fails, first's
// 100 gives a mean of 60; once second ends, first alone shows 100 in the normal state. first is
// still in scope at the end, so the button is never cleared.
TEST_F(TaskbarProgressTest, JobsRunningTogetherShowTheirMeanAndAnyFailure) {
  RecordingSink other_overlay;
  TaskbarProgress::Sink other{taskbar_, other_overlay};
  JobScope first({}, &sink_);
  {
    JobScope second({}, &other);
    first.progress(80);
    second.progress(20);
    second.failed();
    first.progress(100);
  }
  EXPECT_EQ(button_.shown(), (std::vector<TaskbarShown>{{State::normal, 0},
                                                         {State::normal, 40},
                                                         {State::normal, 50},
                                                         {State::error, 50},
                                                         {State::error, 60},
                                                         {State::normal, 100}}))
      << "no second start of 0 %: the mean of 0 and 0 shows already; the failure goes with its job";
}

}  // namespace
}  // namespace quillet::ui
