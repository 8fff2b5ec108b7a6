#include "ui/jobs.h"
#include "support/fake_widgets.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace quillet::ui {
namespace {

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
  bar_.set_progress(90);
  JobScope scope({&start_}, &overlay_);
  EXPECT_EQ(bar_.progress(), 0);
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
