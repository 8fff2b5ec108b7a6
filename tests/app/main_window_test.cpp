#include "app_harness.h"

namespace quillet::app {
namespace {

namespace layout = app::layout;
using Window = ui::FakeWindow;

class MainWindowTest : public AppHarness {
protected:
  void SetUp() override {
    settings_.write_setting("firstrun", "0");
    settings_.write_setting("locker", "x");  // no first-run steps in these tests
  }
  MainWindow& main() { return *start().main_window(); }
  std::vector<int> highlighted(Window& w) {
    std::vector<int> pages;
    for (int i = 0; i < layout::page_count; ++i) {
      if (w.find(layout::pages[static_cast<std::size_t>(i)].label).color() == layout::highlight) pages.push_back(i);
    }
    return pages;
  }
};

TEST_F(MainWindowTest, OpensOnTheHelpPageWithNoLabelHighlighted) {
  MainWindow& m = main();
  Window& w = main_window();
  EXPECT_TRUE(w.is_open());
  EXPECT_EQ(m.current_page(), layout::help_page);
  EXPECT_TRUE(highlighted(w).empty());
  EXPECT_EQ(w.find("identification_code").text(), state_.identification_code);
  EXPECT_EQ(state_.identification_code.size(), 32u);
  EXPECT_TRUE(w.find("如您在使用中遇到任何问题，欢迎和我联系！").visible());
  for (const auto& o : layout::overlays) EXPECT_FALSE(w.find(o.name).visible()) << o.name;
  // A missing log is made with its one maintenance line.
  EXPECT_EQ(folder_.read("program/remenber.log"), "4|2016年11月28日|创建日志文件|已成功\r\n");
}

TEST_F(MainWindowTest, EachPageLabelShowsItsPageAndIsTheOnlyOneHighlighted) {
  MainWindow& m = main();
  Window& w = main_window();
  for (int i = 0; i < layout::page_count; ++i) {
    w.find(layout::pages[static_cast<std::size_t>(i)].label).click();
    EXPECT_EQ(m.current_page(), i);
    EXPECT_EQ(highlighted(w), std::vector<int>{i});
  }
  w.click_menu("关于", "关于程序");
  EXPECT_EQ(m.current_page(), layout::help_page);
  EXPECT_EQ(highlighted(w), std::vector<int>{layout::help_page}) << "the menu leaves the labels alone";
}

TEST_F(MainWindowTest, DropsReachOnlyThePageShowing) {
  MainWindow& m = main();
  Window& w = main_window();
  std::vector<std::string> text_page, dragged_text, file_page, md5, split;
  m.on_text_page_drop = [&](const std::string& t) { text_page.push_back(t); };
  m.on_text_page_text_drop = [&](const std::string& t) { dragged_text.push_back(t); };
  m.on_file_page_drop = [&](const std::string& t) { file_page.push_back(t); };
  m.on_md5_drop = [&](const std::string& t) { md5.push_back(t); };
  m.on_split_drop = [&](const std::string& t) { split.push_back(t); };

  for (int page = 0; page < layout::page_count; ++page) {
    m.select_page(page, MainWindow::Labels::highlight);
    w.drop_files(nullptr, {"/a/one.txt"});
    w.drop_text("page " + std::to_string(page));
  }
  m.select_page(layout::file_page, MainWindow::Labels::highlight);
  w.drop_files(nullptr, {"/a/x", "/a/y"});
  w.drop_files(&m.group(layout::md5_group), {"/a/big.iso"});
  w.drop_files(&m.group(layout::split_group), {"/a/film.avi"});

  EXPECT_EQ(text_page, std::vector<std::string>{"/a/one.txt"});
  EXPECT_EQ(dragged_text, std::vector<std::string>{"page 0"});
  EXPECT_EQ(file_page, (std::vector<std::string>{"/a/one.txt", "/a/x\r\n/a/y\r\n"}));
  EXPECT_EQ(md5, std::vector<std::string>{"/a/big.iso"});
  EXPECT_EQ(split, std::vector<std::string>{"/a/film.avi"});
}

TEST_F(MainWindowTest, WindowLevelLabels) {
  MainWindow& m = main();
  Window& w = main_window();
  w.find("最小化").click();
  EXPECT_TRUE(w.minimized());
  w.find("stay_on_top").click();
  EXPECT_TRUE(w.topmost());
  w.find(layout::stay_on_top_caption).click();
  EXPECT_FALSE(w.topmost());
  EXPECT_FALSE(w.find("stay_on_top").checked());
  w.find("Quillet").click();
  EXPECT_EQ(w.menu_shown(), "关于");
  w.click_menu("关于", "联系作者");
  EXPECT_EQ(shell_.opened, std::vector<std::string>{"https://quillet.example.org"}) << "no trailing slash";
  w.find("退出").click();
  EXPECT_FALSE(m.is_open());
}

TEST_F(MainWindowTest, ClosingSavesPageAndPositionOnlyWhenAsked) {
  MainWindow& m = main();
  Window& w = main_window();
  ui::FakeControl page_box(ui::control_spec(ui::Kind::check_box, "page"));
  ui::FakeControl position_box(ui::control_spec(ui::Kind::check_box, "position"));
  m.remember_page_box = &page_box;
  m.remember_position_box = &position_box;
  w.find("浏览日志").click();
  w.move_to(120, 80);

  w.click_menu("关于", "退出程序");
  EXPECT_FALSE(settings_.raw("exitsavepage"));
  EXPECT_FALSE(settings_.raw("exitsavewindow"));

  // A second window: ticking both boxes stores the page and the position.
  app_.reset();
  MainWindow& again = main();
  Window& w2 = *toolkit_.windows().back();
  again.remember_page_box = &page_box;
  again.remember_position_box = &position_box;
  page_box.set_checked(true);
  position_box.set_checked(true);
  w2.find("浏览日志").click();
  w2.move_to(120, 80);
  w2.find("退出").click();
  EXPECT_EQ(settings_.read_setting_text("exitsavepage"), "3");
  EXPECT_EQ(settings_.read_setting_text("exitsavewindow"), "1");
  EXPECT_EQ(settings_.read_setting_number("exitleft"), 120);
  EXPECT_EQ(settings_.read_setting_number("exittop"), 80);
}

TEST_F(MainWindowTest, StartedWithFilesShowsTheFilePage) {
  MainWindow& m = *start("ravel.exe D:\\a.nef").main_window();
  EXPECT_EQ(m.current_page(), layout::file_page);
  EXPECT_EQ(highlighted(main_window()), std::vector<int>{layout::file_page});
  EXPECT_EQ(state_.command_line_files, std::vector<std::string>{"D:\\a.nef"});
}

}  // namespace
}  // namespace quillet::app
