// Stored values of the wrong kind or far out of range: the program still starts as it should.
#include "app_harness.h"
#include "settings/remembered_password.h"

#include <climits>
#include <functional>

namespace quillet::app {
namespace {

using Value = platform::FakeSettingsStore::Value;

struct Started {
  int page;
  std::string limit_box;
  bool page_box;
  int left;
  int top;
};

struct Case {
  std::string name;
  std::vector<std::pair<std::string, Value>> values;
  Started expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Where a window that remembers nothing opens.
constexpr int default_left = 0;
constexpr int default_top = 0;

class HostileSettings : public AppHarness, public ::testing::WithParamInterface<Case> {};

TEST_P(HostileSettings, StartNormally) {
  settings_.write_setting("firstrun", "1");
  for (const auto& [name, value] : GetParam().values) {
    std::visit([&, n = name](const auto& v) { settings_.write_setting(n, v); }, value);
  }
  start();
  ASSERT_NE(app_->main_window(), nullptr);
  MainWindow& m = *app_->main_window();
  ui::FakeWindow& w = main_window();
  EXPECT_TRUE(w.is_open());
  EXPECT_TRUE(boxes_.texts().empty());
  const Started& e = GetParam().expected;
  EXPECT_EQ(m.current_page(), e.page);
  EXPECT_EQ(w.find("log_limit").text(), e.limit_box);
  EXPECT_EQ(w.find("remember_page").checked(), e.page_box);
  EXPECT_EQ(w.left(), e.left);
  EXPECT_EQ(w.top(), e.top);
  // A remembered password that cannot be opened is no password.
  EXPECT_FALSE(settings::recall_password(services_));
}

const Started plain{5, "500", false, default_left, default_top};

INSTANTIATE_TEST_SUITE_P(
    Values, HostileSettings,
    ::testing::Values(
        Case{"NegativeLogLimit", {{"logmax", std::int32_t{-5}}}, plain},
        Case{"HugeLogLimit", {{"logmax", std::int32_t{INT_MAX}}}, {5, "2147483647", false, default_left, default_top}},
        Case{"LogLimitAsText", {{"logmax", std::string("lots")}}, plain},
        Case{"PositionFarOffScreen",
             {{"exitsavewindow", std::string("1")}, {"exitleft", std::int32_t{-2'000'000'000}}, {"exittop", std::int32_t{INT_MAX}}},
             plain},
        Case{"PositionAsText", {{"exitsavewindow", std::string("1")}, {"exitleft", std::string("far")}}, plain},
        Case{"PageMinusOne", {{"exitsavepage", std::string("-1")}}, {0, "500", true, default_left, default_top}},
        Case{"PageHuge", {{"exitsavepage", std::string("99999999999")}}, {0, "500", true, default_left, default_top}},
        Case{"PageAsNumber", {{"exitsavepage", std::int32_t{3}}}, plain},
        Case{"GarbageRememberedPassword",
             {{"lasttype", std::int32_t{77}}, {"lastpassword", std::string("%%not a sealed password%%")}}, plain},
        Case{"LockerAsNumber", {{"locker", std::int32_t{12345}}}, plain}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Any stored locker other than the no-password value means an entry password: the lock window
// opens, as for a real one, and nothing breaks.
class HostileLocker : public AppHarness {};

TEST_F(HostileLocker, AGarbageLockerOpensTheLockWindow) {
  settings_.write_setting("firstrun", "0");
  settings_.write_setting("locker", std::string("\xff\x01 not a locker value |\r\n"));
  start();
  EXPECT_TRUE(boxes_.texts().empty());
  EXPECT_EQ(app_->main_window(), nullptr);
  EXPECT_TRUE(toolkit_.window("输入进入程序密码：").is_open());
}

}  // namespace
}  // namespace quillet::app
