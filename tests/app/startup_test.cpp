/*
 * Runs the start routine against the fakes and checks what each start path leaves behind: the
 * start-up window, the windows opened, the boxes shown, the settings stored, the marker file, and
 * what a second instance hands over through the instance lock. Tests that call start more than
 * once share one settings store, so later starts see what earlier ones wrote. no_password_value
 * rebuilds the locker value from the fake machine's disk serial and processor id with the default
 * locker key, giving tests the exact value a start should store when there is no entry password.
 */
#include "app_harness.h"
#include "crypto/key_texts.h"
#include "help/user_guide.h"
#include "settings/identification.h"

#include <fstream>
#include <sstream>

namespace quillet::app {
namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class StartupTest : public AppHarness {
protected:
  // Locker value that means "no entry password" for this fake machine.
  std::string no_password_value() {
    const auto keys = crypto::default_key_texts();
    return settings::locker_value(
        settings::identification_code(machine_.disk_serial(), machine_.processor_id()), keys.locker_key);
  }
};

TEST_F(StartupTest, StartupWindowClosesItselfOnItsTimer) {
  start();
  ui::FakeWindow& splash = toolkit_.window("Hushmark 正在启动...");
  EXPECT_TRUE(splash.is_open());
  // Firing the start-up window's timer closes it, and the main window stays open.
  splash.run_timers();
  EXPECT_FALSE(splash.is_open());
  EXPECT_TRUE(main_window().is_open());
}

TEST_F(StartupTest, FirstRunWritesAndOpensTheGuideAndSetsTheStore) {
  start();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"首次运行程序，请务必阅读程序说明！"});
  EXPECT_EQ(slurp(program_file("readme.txt")), help::user_guide_text());
  EXPECT_EQ(shell_.opened, std::vector<std::string>{program_file("readme.txt").string()});
  EXPECT_EQ(settings_.read_setting_text("locker"), no_password_value());
  EXPECT_EQ(settings_.read_setting_text("firstrun"), "0");
  EXPECT_EQ(state_.no_password_locker_value, no_password_value());
  EXPECT_TRUE(main_window().is_open());
}

// firstrun "0" with no locker in the store counts as tampering. The program shows a warning box,
// stores the no-password value again, writes no guide and still opens the main window.
TEST_F(StartupTest, LockerRemovedBehindTheProgramsBackIsReportedAndRestored) {
  settings_.write_setting("firstrun", "0");
  start();
  const auto shown = boxes_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "您的程序进入密码可能已经被恶意破坏！\r\n请进入程序程序并查看日志，以确定非法操作是否给您带来危害！");
  EXPECT_EQ(shown[0].caption, "严重问题！");
  EXPECT_EQ(shown[0].icon, ui::Icon::warning);
  EXPECT_EQ(settings_.read_setting_text("locker"), no_password_value());
  EXPECT_FALSE(std::filesystem::exists(program_file("readme.txt")));
  EXPECT_TRUE(main_window().is_open());
}

TEST_F(StartupTest, QuietStarts) {
  struct Case {
    std::string firstrun;
    bool no_password_locker;
    std::string locker_after;  // "*" for the no-password value
  };
  const Case cases[] = {
      {"1", false, ""},   // an unexpected firstrun: every start takes this path, locker stays empty
      {"0", true, "*"},   // no entry password
  };
  // Both cases run on one fixture. boxes_ is cleared so each case counts only its own boxes, and
  // the last toolkit window is the one this start opened.
  for (const auto& c : cases) {
    settings_.write_setting("firstrun", c.firstrun);
    if (c.no_password_locker) settings_.write_setting("locker", no_password_value());
    boxes_.clear();
    start();
    EXPECT_TRUE(boxes_.texts().empty()) << c.firstrun;
    EXPECT_EQ(settings_.read_setting_text("locker"), c.locker_after == "*" ? no_password_value() : c.locker_after);
    EXPECT_TRUE(toolkit_.windows().back()->is_open());
  }
}

// Another process holds the instance lock. Without files nothing is sent. With files, the paths
// are sent as one message, each ending in a zero byte. When the holder refuses, this start shows
// the box, writes no locker and keeps only its start-up window.
TEST_F(StartupTest, SecondInstanceIsTurnedAwayAndMakesNoMainWindow) {
  lock_.held_elsewhere.insert("QuilletSingleInstance");
  const struct {
    std::string command_line;
    bool running_instance_takes;
    std::vector<std::string> sent;
  } cases[] = {
      {"ravel.exe", true, {}},
      {"ravel.exe D:\\a.nef", false, {std::string("D:\\a.nef\0", 9)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command_line);
    boxes_.clear();
    lock_.sent.clear();
    // Decides whether the running instance accepts the message this start sends.
    lock_.holder_takes = [&](const std::string&, std::string_view) { return c.running_instance_takes; };
    start(c.command_line);
    EXPECT_EQ(lock_.sent, c.sent);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{std::string(another_instance_message)});
    EXPECT_EQ(app_->main_window(), nullptr);
    EXPECT_FALSE(settings_.raw("locker"));
    EXPECT_TRUE(toolkit_.windows().back()->is_open()) << "it ends when the start-up window closes";
    EXPECT_EQ(toolkit_.windows().back()->caption(), "Hushmark 正在启动...");
  }
}

// When the holder accepts, this start shows no box, opens no window at all and creates no marker.
// The 27-byte message is the 16-byte path, a zero, the 9-byte path and a zero.
TEST_F(StartupTest, ASecondStartWithFilesHandsThemToTheRunningInstanceAndOpensNoWindow) {
  lock_.held_elsewhere.insert("QuilletSingleInstance");
  std::vector<std::string> taken;
  lock_.holder_takes = [&](const std::string& name, std::string_view message) {
    EXPECT_EQ(name, "QuilletSingleInstance");
    taken.emplace_back(message);
    return true;
  };
  start("ravel.exe \"D:\\my docs\\a.nef\" D:\\\xC4\xE3.txt");
  EXPECT_EQ(taken, std::vector<std::string>{std::string("D:\\my docs\\a.nef\0D:\\\xC4\xE3.txt\0", 27)});
  EXPECT_TRUE(boxes_.texts().empty());
  EXPECT_TRUE(toolkit_.windows().empty()) << "no start-up window either";
  EXPECT_FALSE(std::filesystem::exists(marker()));
}

// The running instance queues what later starts hand over as it queues its own command line:
// at once when its main window is open, else as the main window opens.
TEST_F(StartupTest, FilesHandedOverReachTheFileQueue) {
  // Delivers a message as though another start had sent it. Returns whether the running instance
  // accepted it.
  const auto hand_over = [&](std::vector<std::string> paths) {
    return lock_.deliver("QuilletSingleInstance", handover_message(paths));
  };
  settings_.write_setting("firstrun", "0");
  settings_.write_setting("locker", settings::locker_value("p", crypto::default_key_texts().locker_key));
  start("ravel.exe D:\\first.txt");
  ASSERT_EQ(app_->main_window(), nullptr) << "behind the lock window";
  // Accepted while the lock window is still up. Both paths reach the queue only once the main
  // window opens.
  EXPECT_TRUE(hand_over({"D:\\second.txt"}));
  ui::FakeWindow& lock = toolkit_.window("输入进入程序密码：");
  lock.find("lock_password").type("p");
  lock.find("开始验证").click();
  ASSERT_NE(app_->main_window(), nullptr);
  auto& queue = main_window().find_list("file_queue");
  ASSERT_EQ(queue.row_count(), 2);
  EXPECT_EQ(queue.cell(1, 1), "D:\\second.txt");

  app_->main_window()->select_page(app::layout::help_page, MainWindow::Labels::highlight);
  main_window().minimize();
  // D:\first.txt is already queued, so it is skipped without a box. The window is restored from
  // minimized and switches to the file page.
  EXPECT_TRUE(hand_over({"D:\\third.nef", "D:\\first.txt"}));
  EXPECT_FALSE(main_window().minimized()) << "the window comes back to show what it was handed";
  EXPECT_GE(main_window().times_brought_to_front(), 1);
  ASSERT_EQ(queue.row_count(), 3) << "a path already queued is skipped";
  EXPECT_EQ(queue.cell(2, 1), "D:\\third.nef");
  EXPECT_EQ(app_->main_window()->current_page(), app::layout::file_page);
  EXPECT_TRUE(boxes_.texts().empty());

  // A message whose last path has no ending zero is refused.
  EXPECT_FALSE(lock_.deliver("QuilletSingleInstance", "D:\\no end")) << "not a list of paths";
  main_window().close();
  EXPECT_FALSE(hand_over({"D:\\late.txt"})) << "a closed window takes nothing";
}

TEST_F(StartupTest, AStaleMarkerIsReplacedAndHeld) {
  { std::ofstream(marker()) << "left over"; }
  settings_.write_setting("firstrun", "0");
  settings_.write_setting("locker", no_password_value());
  start();
  EXPECT_EQ(slurp(marker()), "temp file");
  EXPECT_NE(app_->main_window(), nullptr);
}

TEST_F(StartupTest, AnEntryPasswordOpensTheLockWindowAndOnlyItOpensTheMainWindow) {
  settings_.write_setting("firstrun", "0");
  settings_.write_setting("locker", settings::locker_value("p", crypto::default_key_texts().locker_key));
  start();
  EXPECT_TRUE(boxes_.texts().empty());
  EXPECT_EQ(app_->main_window(), nullptr);
  ui::FakeWindow& lock = toolkit_.window("输入进入程序密码：");
  EXPECT_TRUE(lock.is_open());

  lock.find("lock_password").type("p");
  lock.find("开始验证").click();
  EXPECT_FALSE(lock.is_open());
  ASSERT_NE(app_->main_window(), nullptr);
  EXPECT_TRUE(main_window().is_open());
}

// A password saved from the settings page locks the next start, and Enter in the password box
// unlocks it as the button does. Saving the identification code as the password stores the
// no-password value, so the following start opens the main window directly.
TEST_F(StartupTest, ASavedEntryPasswordLocksTheNextStart) {
  settings_.write_setting("firstrun", "1");
  start();
  // Saved through the settings page; this window stays open.
  auto save = [&](ui::FakeWindow& w, const std::string& password) {
    w.find("entry_password").type(password);
    w.find("entry_repeat").type(password);
    w.find("保存密码").click();
  };
  save(main_window(), "进入");
  EXPECT_TRUE(main_window().is_open());

  start();
  EXPECT_EQ(app_->main_window(), nullptr);
  ui::FakeWindow& lock = *toolkit_.windows().back();
  EXPECT_EQ(lock.caption(), "输入进入程序密码：");
  lock.find("lock_password").type("进入");
  lock.find("lock_password").press_enter();
  ASSERT_NE(app_->main_window(), nullptr);

  // The identification code as the password is the same as no password.
  save(*toolkit_.windows().back(), state_.identification_code);
  start();
  EXPECT_NE(app_->main_window(), nullptr);
  EXPECT_EQ(toolkit_.windows().back()->caption(), "Hushmark 3");
}

}  // namespace
}  // namespace quillet::app
