// Starts of ravel.exe with files while another instance runs, as the shell's "用 Quillet 加解密" and
// the file types make one start per selected file: each file reaches the one instance's queue.
#include "driver.h"
#include "ravel_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using e2e::ravel::main_caption;
using e2e::ravel::marker_path;
using e2e::ravel::settings_key;

// Column of the queue list that holds each file's path.
constexpr int path_column = 1;

class SecondStart : public ::testing::Test {
protected:
  void SetUp() override {
    e2e::registry::delete_key(settings_key);
    e2e::registry::write_string(settings_key, "firstrun", "1");
    // Without the marker, the first start in each case becomes the running instance.
    e2e::delete_file(marker_path());
    for (const auto& path : paths_) ASSERT_TRUE(e2e::write_file(path, "some bytes"));
  }
  void TearDown() override { e2e::registry::delete_key(settings_key); }

  // Reads every row's path and sorts the paths, so the order in which the files arrived does not
  // matter.
  static std::vector<std::string> queued(const e2e::Window& main) {
    const auto list = main.by_class("SysListView32");
    std::vector<std::string> paths;
    for (int row = 0; row < list.list_row_count(); ++row) paths.push_back(list.list_cell(row, path_column));
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  static std::string quoted(const std::string& path) { return "\"" + path + "\""; }

  e2e::TempFolder folder_;
  // Members are built in the order they are declared, so folder_ exists before these paths are
  // made from it. The names cover a space and non-ASCII characters.
  const std::vector<std::string> paths_{folder_ / "a.txt", folder_ / "b c.doc", folder_ / "报告.nef"};
};

TEST_F(SecondStart, HandsItsFilesToTheRunningInstanceAndEndsQuietly) {
  auto first = e2e::App::start(RAVEL_EXE);
  const auto main = first.window(main_caption);
  ASSERT_TRUE(main);
  // Both files are passed in one command line, each path quoted.
  auto second = first.start_again(quoted(paths_[0]) + " " + quoted(paths_[1]));
  EXPECT_EQ(second.wait_exit(), 0u);
  // Looks for any message box for 500 ms after the second start has ended.
  EXPECT_FALSE(second.find_message_box(500)) << "it ends without a word";
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(e2e::wait_until([&] { return queued(main).size() == 2; }));
  EXPECT_EQ(queued(main), (std::vector<std::string>{paths_[0], paths_[1]}));
}

TEST_F(SecondStart, FilesOfStartsAtTheSameMomentAllReachTheOneThatRuns) {
  // As from a selection of three files: three starts at once, none waiting for another.
  std::vector<e2e::App> starts;
  // The other two starts do not wait for this one, so any of the three may end up as the instance
  // that keeps running.
  starts.push_back(e2e::App::start({.program = RAVEL_EXE, .arguments = quoted(paths_[0])}));
  starts.push_back(starts[0].start_again(quoted(paths_[1])));
  starts.push_back(starts[0].start_again(quoted(paths_[2])));
  const auto running = [&] {
    return std::count_if(starts.begin(), starts.end(), [](const e2e::App& app) { return app.running(); });
  };
  // Only one of the three may keep running; which one is not fixed.
  ASSERT_TRUE(e2e::wait_until([&] { return running() == 1; })) << running() << " still run";
  // running() was 1 just before, so find_if finds that one.
  const auto& kept = *std::find_if(starts.begin(), starts.end(), [](const e2e::App& app) { return app.running(); });
  for (const auto& app : starts) {
    if (&app != &kept) {
      // Every start other than the one kept must end with exit code 0.
      EXPECT_EQ(app.wait_exit(), 0u);
    }
  }
  const auto main = kept.window(main_caption);
  ASSERT_TRUE(main);
  EXPECT_TRUE(e2e::wait_until([&] { return queued(main).size() == 3; }));
  auto expected = paths_;
  std::sort(expected.begin(), expected.end());
  // The paths from all three starts must end up in the queue of the one that runs.
  EXPECT_EQ(queued(main), expected);
  EXPECT_FALSE(kept.find_message_box(500));
}

}  // namespace
