// The general settings on the fake widgets, inside the real main window.
#include "app/app_harness.h"
#include "settings/general_settings.h"

#include <limits>

namespace quillet::settings {
namespace {

namespace layout = app::layout;

class GeneralSettingsTest : public app::AppHarness {
protected:
  void SetUp() override {
    settings_.write_setting("firstrun", "1");  // the main window opens at once, without first-run steps
  }
  app::MainWindow& main() { return *start().main_window(); }
  // The main window of the latest start (the windows of earlier starts are gone).
  ui::FakeWindow& window() { return *toolkit_.windows().back(); }
  ui::FakeControl& box(std::string_view name) { return window().find(name); }
  std::string log_file() { return folder_.read("program/remenber.log"); }
  // The option button selected and what the text and file pages show beside their start buttons.
  void expect_format(bool strong) {
    EXPECT_EQ(box("compatible_format").checked(), !strong);
    EXPECT_EQ(box("strong_format").checked(), strong);
    const std::string shown = strong ? "加密格式：强加密（AES-256）" : "加密格式：兼容格式";
    EXPECT_EQ(box("text_format").text(), shown);
    EXPECT_EQ(box("file_format").text(), shown);
  }
  // The design state: nothing ticked, the limit at 500, the compatible format, the help page.
  void expect_design_state(app::MainWindow& m) {
    EXPECT_FALSE(box("update_check").checked());
    EXPECT_FALSE(box("remember_position").checked());
    EXPECT_FALSE(box("remember_page").checked());
    EXPECT_EQ(box("log_limit").text(), "500");
    expect_format(false);
    EXPECT_EQ(m.current_page(), layout::help_page);
    EXPECT_EQ(window().left(), 0);
  }
};

TEST_F(GeneralSettingsTest, AFirstStartShowsTheDesignStateAndStoresTheLimit) {
  expect_design_state(main());
  EXPECT_EQ(settings_.raw("logmax"), platform::FakeSettingsStore::Value(std::int32_t{500}));
  EXPECT_TRUE(window().find("将Quillet与*.nez及*.nef文件进行关联").visible());
  EXPECT_EQ(box("update_check").text(), "启动时自动检查新版本（推荐）");
  EXPECT_TRUE(window().find("日志文件最多保存").visible());
  EXPECT_TRUE(window().find("条记录（推荐500条）").visible());
}

TEST_F(GeneralSettingsTest, TheLoadRestoresEverythingRemembered) {
  settings_.write_setting("setini", "1");
  settings_.write_setting("exitsavewindow", "1");
  settings_.write_setting("exitleft", std::int32_t{120});
  settings_.write_setting("exittop", std::int32_t{-4});
  settings_.write_setting("exitsavepage", "3");
  settings_.write_setting("logmax", std::int32_t{42});
  app::MainWindow& m = main();
  EXPECT_TRUE(box("update_check").checked());
  EXPECT_TRUE(box("remember_position").checked());
  EXPECT_TRUE(box("remember_page").checked());
  EXPECT_EQ(box("log_limit").text(), "42");
  EXPECT_EQ(m.current_page(), layout::log_page);
  for (int i = 0; i < layout::page_count; ++i) {
    EXPECT_EQ(m.page_label(i).color(), ui::theme::light_text) << "the labels are left alone";
  }
  // A top edge above the screen would hide the strip the window is dragged by: not applied.
  EXPECT_EQ(window().left(), 0);

  // On the screen, the position is applied as it is.
  app_.reset();
  settings_.write_setting("exittop", std::int32_t{30});
  main();
  EXPECT_EQ(window().left(), 120);
  EXPECT_EQ(window().top(), 30);
}

TEST_F(GeneralSettingsTest, WithLocalsetNothingIsLoaded) {
  settings_.write_setting("setini", "1");
  settings_.write_setting("exitsavewindow", "1");
  settings_.write_setting("exitleft", std::int32_t{120});
  settings_.write_setting("exitsavepage", "3");
  settings_.write_setting("strongformat", "1");
  folder_.write("program/localset", "");
  expect_design_state(main());
  EXPECT_FALSE(settings_.raw("logmax")) << "nothing is repaired either";

  // The boxes still work.
  box("remember_page").click();
  EXPECT_EQ(log_file(),
            "d|2016年11月28日|退出时记住当前选项卡|已选中\r\n"
            "4|2016年11月28日|创建日志文件|已成功\r\n");
}

TEST_F(GeneralSettingsTest, ARememberedPageThatIsNoPageShowsPageZero) {
  for (const std::string text : {"x", "7", "-1", "3x"}) {
    settings_.write_setting("exitsavepage", text);
    app::MainWindow& m = main();
    EXPECT_EQ(m.current_page(), layout::text_page) << text;
    EXPECT_TRUE(box("remember_page").checked()) << text;
    app_.reset();
  }
}

TEST_F(GeneralSettingsTest, AStoredLimitBelowOneIsRepairedTo500) {
  for (const std::int32_t stored : {0, -5}) {
    settings_.write_setting("logmax", stored);
    main();
    EXPECT_EQ(box("log_limit").text(), "500") << stored;
    EXPECT_EQ(settings_.read_setting_number("logmax"), 500) << stored;
    app_.reset();
  }
}

TEST_F(GeneralSettingsTest, TheLimitBoxKeepsDigitsOnlyAndStoresOnlyANumber) {
  main();
  EXPECT_TRUE(box("log_limit").spec().digits);
  EXPECT_TRUE(box("log_limit").spec().stored_as_typed);
  // What is typed or pasted over the box's whole text: what the box keeps and the limit stored
  // then (777 is the limit stored before, left as it was).
  struct Case {
    std::string typed;
    std::string kept;
    std::int32_t stored;
  };
  const Case cases[] = {
      {"1000", "1000", 1000}, {"x", "", 777},       {"", "", 777},        {"12.9", "129", 129},
      {" 4x2条", "42", 42},   {"\xA3\xB5", "", 777}, {"-3", "3", 3},        {"0", "0", 0},
      {"99999999999", "99999999999", std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) {
    settings_.write_setting("logmax", std::int32_t{777});
    box("log_limit").type(c.typed);
    EXPECT_EQ(box("log_limit").text(), c.kept) << c.typed;
    EXPECT_EQ(settings_.raw("logmax"), platform::FakeSettingsStore::Value(c.stored)) << c.typed;
  }

  // Key by key, and a paste among them.
  box("log_limit").type("5");
  box("log_limit").press_keys("a0\x16", "x0y");
  EXPECT_EQ(box("log_limit").text(), "500");
  EXPECT_EQ(settings_.read_setting_number("logmax"), 500);

  // An empty box at exit leaves the limit stored before for the next start.
  box("log_limit").type("");
  app_.reset();
  main();
  EXPECT_EQ(box("log_limit").text(), "500");
}

TEST_F(GeneralSettingsTest, EachBoxStoresItsStateAndLogsIt) {
  main();
  // Ticked by the box itself, cleared through the label laid over its caption.
  box("update_check").click();
  EXPECT_EQ(settings_.read_setting_text("setini"), "1");
  EXPECT_EQ(file_types_.owner(".nef"), "Quillet.EncryptedFile");
  EXPECT_EQ(file_types_.owner(".nez"), "Quillet.EncryptedFile");
  window().find("将Quillet与*.nez及*.nef文件进行关联").click();
  EXPECT_FALSE(box("update_check").checked());
  EXPECT_EQ(settings_.read_setting_text("setini"), "0");
  EXPECT_EQ(file_types_.owner(".nef"), "");
  EXPECT_EQ(file_types_.owner(".nez"), "");

  // Ticking the remember boxes stores nothing yet; clearing them forgets at once.
  settings_.write_setting("exitsavewindow", "1");
  settings_.write_setting("exitsavepage", "2");
  box("remember_position").click();
  box("remember_page").click();
  EXPECT_EQ(settings_.read_setting_text("exitsavewindow"), "1");
  EXPECT_EQ(settings_.read_setting_text("exitsavepage"), "2");
  box("remember_position").click();
  box("remember_page").click();
  EXPECT_EQ(settings_.raw("exitsavewindow"), platform::FakeSettingsStore::Value(std::string()));
  EXPECT_EQ(settings_.raw("exitsavepage"), platform::FakeSettingsStore::Value(std::string()));

  EXPECT_EQ(log_file(),
            "d|2016年11月28日|退出时记住当前选项卡|已取消\r\n"
            "d|2016年11月28日|退出时记住窗口位置|已取消\r\n"
            "d|2016年11月28日|退出时记住当前选项卡|已选中\r\n"
            "d|2016年11月28日|退出时记住窗口位置|已选中\r\n"
            "d|2016年11月28日|自动检查更新|已取消\r\n"
            "d|2016年11月28日|自动检查更新|已开启\r\n"
            "4|2016年11月28日|创建日志文件|已成功\r\n");
}

TEST_F(GeneralSettingsTest, TheCompatibleFormatHoldsUntilTheUserChoosesAndTheChoiceIsKept) {
  main();
  EXPECT_EQ(box("compatible_format").text(), "兼容格式（旧版本可以解密）");
  EXPECT_EQ(box("strong_format").text(), "强加密（AES-256，推荐）");
  expect_format(false);
  EXPECT_FALSE(settings_.raw("strongformat")) << "nothing is stored before the user chooses";

  box("strong_format").click();
  expect_format(true);
  EXPECT_EQ(settings_.read_setting_text("strongformat"), "1");
  app_.reset();
  main();
  expect_format(true);

  box("compatible_format").click();
  expect_format(false);
  EXPECT_EQ(settings_.read_setting_text("strongformat"), "0");
  app_.reset();
  main();
  expect_format(false);
}

TEST_F(GeneralSettingsTest, TheNextStartComesBackToThePageAndPlaceLeft) {
  main();
  window().find("退出时记录正在使用的选项卡，下次启动时恢复").click();  // the label
  box("remember_position").click();
  window().find("浏览日志").click();
  window().move_to(200, 100);
  window().find("退出").click();

  app_.reset();
  app::MainWindow& again = main();
  EXPECT_EQ(again.current_page(), layout::log_page);
  EXPECT_EQ(window().left(), 200);
  EXPECT_EQ(window().top(), 100);
}

TEST(PositionReachable, TheTopStripMustLieOnAnAttachedMonitor) {
  const std::vector<ui::Rect> one{{0, 0, 1920, 1040}};
  const std::vector<ui::Rect> two{{0, 0, 1920, 1040}, {-1280, 0, 1280, 984}};
  const struct {
    ui::Rect window;
    const std::vector<ui::Rect>& monitors;
    bool reachable;
  } cases[] = {
      {{484, 259, 951, 521}, one, true},
      {{0, 0, 951, 521}, one, true},
      {{1880, 1020, 951, 521}, one, true},       // 40 pixels of the strip on screen, 20 high
      {{1881, 100, 951, 521}, one, false},       // 39 pixels
      {{100, 1021, 951, 521}, one, false},       // the strip runs off the bottom
      {{100, -1, 951, 521}, one, false},         // its top row is above the screen
      {{-1000, 100, 951, 521}, one, false},      // on a monitor that is gone
      {{-1000, 100, 951, 521}, two, true},       // and while it is attached
      {{-910, 100, 951, 521}, one, true},        // straddling the edge, 41 pixels left
      {{2147483000, 2147483000, 951, 521}, two, false},
      {{-2147483000, 0, 951, 521}, two, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(position_reachable(c.window, c.monitors), c.reachable) << c.window.left << "," << c.window.top;
  }
}

TEST(RememberedPage, OnlyAPageNumberSelectsItsPage) {
  const std::pair<std::string, int> cases[] = {{"0", 0}, {"3", 3}, {"5", 5}, {"6", 0}, {"-1", 0},
                                               {"", 0},  {"x", 0}, {"3 ", 0}, {"99999999999", 0}};
  for (const auto& [text, page] : cases) EXPECT_EQ(remembered_page(text, 6), page) << text;
}

}  // namespace
}  // namespace quillet::settings
