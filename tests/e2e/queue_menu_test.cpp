// ravel.exe end to end: the file queue's context menu. A popup menu closes as soon as its window
// leaves the foreground, which another test's new window would take, so this case runs alone on
// the display with the window in front before the click.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::ravel::main_caption;
using e2e::ravel::settings_key;

class QueueMenu : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::delete_file(e2e::ravel::marker_path());
    e2e::registry::write_string(settings_key, "firstrun", "1");
    ASSERT_TRUE(e2e::write_file(first_, "first"));
    ASSERT_TRUE(e2e::write_file(second_, "second"));
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  e2e::TempFolder folder_;
  const std::string first_ = folder_ / "年度 报告.txt";
  const std::string second_ = folder_ / "data.bin";
};

TEST_F(QueueMenu, TheThirdItemEmptiesTheQueue) {
  auto app = e2e::App::start({.program = RAVEL_EXE, .arguments = "\"" + first_ + "\" \"" + second_ + "\""});
  const auto main = app.window(main_caption);
  ASSERT_TRUE(main);
  const auto list = main.by_class("SysListView32");
  ASSERT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 2; }));

  list.right_click();
  auto menu = app.popup_menu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu.choose(2));
  EXPECT_TRUE(e2e::wait_until([&] { return list.list_row_count() == 0; }));
  main.click_label("退出");
  EXPECT_EQ(app.wait_exit(), 0u);
}

}  // namespace
