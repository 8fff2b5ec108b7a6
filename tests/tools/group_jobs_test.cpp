// How the tools' groups start their jobs: one at a time, guarded from the click on.
#include "support/fake_services.h"
#include "support/held_jobs.h"
#include "tools/md5_group.h"
#include "tools/split_group.h"

#include <gtest/gtest.h>

namespace quillet::tools {
namespace {

using Mode = test_support::HeldJobLauncher::Mode;

TEST(GroupJobs, AJobTakesItsGuardAtTheClickAndRunsOnceAtATime) {
  test_support::FakeServices fake;
  test_support::HeldJobLauncher jobs;
  ui::Services services = fake.with({.jobs = &jobs});
  log::ActivityLog log(fake.files, fake.clock, fake.folders.program_folder());
  ui::FakeContainer page;
  const auto overlay = [&] {
    ui::ControlSpec hidden;
    hidden.visible = false;
    return ui::BusyOverlay{&page.add(hidden), &page.add(hidden)};
  };
  const ui::BusyOverlay md5_overlay = overlay();
  const ui::BusyOverlay split_overlay = overlay();
  Md5Group md5(services, page, {md5_overlay});
  SplitGroup split(services, log, page, {split_overlay});
  const auto control = [&](std::string_view caption) -> ui::FakeControl& {
    for (ui::FakeControl* c : page.controls()) {
      if (c->text() == caption) return *c;
    }
    throw std::out_of_range(std::string(caption));
  };

  // With both boxes empty each job ends with one message, so the boxes count the jobs that ran.
  const struct {
    std::string_view button;
    const ui::BusyOverlay& overlay;
  } groups[] = {{"计算MD5", md5_overlay}, {"开始分割文件", split_overlay}};
  for (const auto& group : groups) {
    ui::FakeControl& start = control(group.button);
    fake.boxes.clear();
    jobs.launches = 0;

    // A second click before the worker has begun starts nothing.
    jobs.mode = Mode::hold;
    start.click();
    EXPECT_FALSE(start.enabled()) << group.button;
    EXPECT_TRUE(group.overlay.panel->visible()) << group.button;
    start.click();
    EXPECT_EQ(jobs.launches, 1) << group.button;
    jobs.run_held();
    EXPECT_EQ(fake.boxes.texts().size(), 1u) << group.button;
    EXPECT_TRUE(start.enabled()) << group.button;
    EXPECT_FALSE(group.overlay.panel->visible()) << group.button;

    // A job that cannot start gives everything back without a word, and the next click starts it.
    jobs.mode = Mode::refuse;
    start.click();
    EXPECT_TRUE(start.enabled()) << group.button;
    EXPECT_FALSE(group.overlay.panel->visible()) << group.button;
    EXPECT_EQ(fake.boxes.texts().size(), 1u) << group.button;
    jobs.mode = Mode::run;
    start.click();
    EXPECT_EQ(fake.boxes.texts().size(), 2u) << group.button;
    EXPECT_EQ(jobs.launches, 3) << group.button;
  }
}

}  // namespace
}  // namespace quillet::tools
