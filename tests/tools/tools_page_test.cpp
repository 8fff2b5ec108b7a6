// The tools page as the user works it, over the fake widgets and real files.
#include "app/app_harness.h"
#include "crypto/digest.h"
#include "tools/file_md5.h"
#include "tools/file_split.h"
#include "tools/link_converter.h"

#include <filesystem>

namespace quillet::tools {
namespace {

namespace layout = app::layout;
using ui::Answer;
using ui::Icon;

class ToolsPage : public app::AppHarness {
protected:
  void SetUp() override {
    settings_.write_setting("firstrun", "1");  // the main window opens at once, without first-run steps
    main_ = start().main_window();
    main_->select_page(layout::tools_page, app::MainWindow::Labels::highlight);
    std::filesystem::create_directories(folder_.file("work"));
    std::filesystem::create_directories(folder_.file("other"));
  }
  ui::FakeControl& find(std::string_view what) { return main_window().find(what); }
  std::string path(const std::string& name) const { return folder_.path("work/" + name); }
  std::vector<ui::ShownBox> boxes() { return boxes_.shown(); }
  std::string log() const { return folder_.read("program/remenber.log"); }
  // Every overlay hidden and every start button enabled: no job is left half done.
  void expect_idle() {
    EXPECT_FALSE(find("md5_busy").visible());
    EXPECT_FALSE(find("split_busy").visible());
    EXPECT_TRUE(find("计算MD5").enabled());
    EXPECT_TRUE(find("开始分割文件").enabled());
  }

  app::MainWindow* main_ = nullptr;
};

TEST_F(ToolsPage, Md5OfAFileNamedInTheBoxOrDroppedOnTheGroup) {
  folder_.write("work/abc.txt", "abc");
  find("md5_box").type(path("abc.txt"));
  find("计算MD5").click();
  EXPECT_EQ(find("md5_box").text(), "900150983cd24fb0d6963f7d28e17f72");
  find("以大写字母显示").click();
  EXPECT_TRUE(find("md5_upper").checked());
  EXPECT_EQ(find("md5_box").text(), "900150983CD24FB0D6963F7D28E17F72");
  find("md5_upper").click();
  EXPECT_EQ(find("md5_box").text(), "900150983cd24fb0d6963f7d28e17f72");

  // Dropped on the group, with the upper-case box ticked: the digest comes in capitals.
  // (Ticking it with a path in the box would change the path's case too.)
  find("md5_upper").click();
  folder_.write("work/empty", "");
  main_window().drop_files(&main_->group(layout::md5_group), {path("empty")});
  EXPECT_EQ(find("md5_box").text(), path("empty"));
  find("计算MD5").click();
  EXPECT_EQ(find("md5_box").text(), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_TRUE(boxes().empty());
  expect_idle();
}

TEST_F(ToolsPage, Md5OpenFileDialog) {
  dialogs_.choose_next(path("chosen.bin"));
  find("md5_open").click();
  EXPECT_EQ(find("md5_box").text(), path("chosen.bin"));
  dialogs_.cancel_next();
  find("md5_open").click();
  EXPECT_EQ(find("md5_box").text(), path("chosen.bin"));
  ASSERT_EQ(dialogs_.asked().size(), 2u);
  EXPECT_EQ(dialogs_.asked()[0].filter, "所有文件(*.*)|*.*");
}

TEST_F(ToolsPage, Md5TellsWhatIsWrongAndLeavesTheBoxAsItWas) {
  find("计算MD5").click();
  find("md5_box").type(path("missing"));
  find("计算MD5").click();
  EXPECT_EQ(find("md5_box").text(), path("missing"));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "请先打开或拖放一个文件！");
  EXPECT_EQ(shown[0].icon, Icon::information);
  EXPECT_EQ(shown[0].caption, "信息：");
  EXPECT_EQ(shown[1].text, md5_failure_message(Md5Failure::cannot_open));
  EXPECT_EQ(shown[1].icon, Icon::warning);
  expect_idle();
}

TEST_F(ToolsPage, SplitThroughTheGroupWritesPiecesScriptAndLogLine) {
  std::string source(1'024'001, 'x');
  source[1'024'000] = 'y';
  folder_.write("work/film.avi", source);
  main_window().drop_files(&main_->group(layout::split_group), {path("film.avi")});
  EXPECT_EQ(find("split_source").text(), path("film.avi"));
  EXPECT_EQ(find("split_folder").text(), folder_.path("work"));
  EXPECT_EQ(find("split_size").items(), (std::vector<std::string>{"200", "500", "1024", "2048", "5120", "10240"}));
  find("split_size").type("200");
  find("开始分割文件").click();

  for (int n = 1; n <= 5; ++n) EXPECT_EQ(folder_.read("work/film.avi." + std::to_string(n)).size(), 204'800u) << n;
  EXPECT_EQ(folder_.read("work/film.avi.6"), "y");
  const std::u8string_view script = u8"work/双击合并film.avi.bat";
  EXPECT_EQ(folder_.read(std::string(reinterpret_cast<const char*>(script.data()), script.size())),
            merge_script("film.avi", 6));
  EXPECT_TRUE(log().starts_with("c|2016年11月28日|" + path("film.avi") + "|分割成功\r\n4|"));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "分割文件完成！是否打开文件所在的文件夹？");
  EXPECT_EQ(shown[0].icon, Icon::information);
  EXPECT_EQ(shown[0].buttons, ui::Buttons::ok_cancel);
  EXPECT_EQ(shell_.opened, std::vector<std::string>{folder_.path("work")});

  // Cancel leaves the folder closed; the line is written all the same.
  boxes_.answer_next(Answer::cancel);
  find("开始分割文件").click();
  EXPECT_EQ(shell_.opened.size(), 1u);
  EXPECT_TRUE(log().starts_with("c|2016年11月28日|" + path("film.avi") + "|分割成功\r\nc|"));
  expect_idle();
}

TEST_F(ToolsPage, SplitPicksSourceAndFolderInTheDialog) {
  folder_.write("other/any.txt", "");
  dialogs_.choose_next(path("film.avi"));
  find("split_open").click();
  dialogs_.choose_next(folder_.path("other/any.txt"));
  find("浏览目录").click();
  EXPECT_EQ(find("split_source").text(), path("film.avi"));
  EXPECT_EQ(find("split_folder").text(), folder_.path("other"));
  dialogs_.cancel_next();
  find("浏览目录").click();
  EXPECT_EQ(find("split_folder").text(), folder_.path("other"));
}

TEST_F(ToolsPage, SplitRefusalsAndFailures) {
  folder_.write("work/a.bin", std::string(204'800, 'a'));
  const std::string before = log();
  // Nothing filled in; a piece size with no digits at its front; a source of exactly one piece.
  find("开始分割文件").click();
  main_window().drop_files(&main_->group(layout::split_group), {path("a.bin")});
  find("split_size").type("O20");
  find("开始分割文件").click();
  find("split_size").type("200");
  find("开始分割文件").click();
  EXPECT_EQ(log(), before) << "refusals write no log line";

  // A target folder that does not exist.
  folder_.write("work/b.bin", std::string(204'801, 'b'));
  find("split_source").type(path("b.bin"));
  find("split_folder").type(folder_.path("gone"));
  find("开始分割文件").click();
  EXPECT_TRUE(log().starts_with("c|2016年11月28日|" + path("b.bin") + "|分割失败\r\n"));

  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 4u);
  const std::string incomplete = "出现错误！\r\n请将所有内容填写完整，并且确认无误后再执行分割！";
  EXPECT_EQ(shown[0].text, incomplete);
  EXPECT_EQ(shown[0].icon, Icon::warning);
  EXPECT_EQ(shown[1].text, incomplete);
  EXPECT_EQ(shown[2].text, "目标文件小于设定的分割大小！");
  EXPECT_EQ(shown[2].icon, Icon::information);
  EXPECT_EQ(shown[3].text, "创建文件失败(1)！");
  EXPECT_EQ(shown[3].icon, Icon::warning);
  EXPECT_FALSE(std::filesystem::exists(folder_.file("gone")));
  expect_idle();
}

TEST_F(ToolsPage, NamesGbkCannotHoldAreRefusedWhereverTheyCameFrom) {
  // "?" stands in a path for each character GBK cannot hold. On Linux it may be part of a real
  // name, so here are files for the tools to get wrong.
  folder_.write("work/a?b.bin", std::string(300'000, 'x'));
  std::filesystem::create_directories(folder_.file("r?t"));
  folder_.write("work/ok.bin", std::string(300'000, 'y'));
  main_window().drop_files(&main_->group(layout::md5_group), {path("a?b.bin")});
  find("计算MD5").click();
  EXPECT_EQ(find("md5_box").text(), path("a?b.bin"));
  dialogs_.choose_next(path("a?b.bin"));
  find("split_open").click();
  find("split_size").type("200");
  find("开始分割文件").click();
  find("split_source").type(path("ok.bin"));
  find("split_folder").type(folder_.path("r?t"));
  find("开始分割文件").click();

  const std::string unsupported = "文件名中含有本程序不支持的字符（GBK编码以外的字符），请给文件改名后再试！";
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>(3, unsupported));
  EXPECT_EQ(folder_.names(), (std::set<std::string>{"program", "temp", "desktop", "work", "other", "r?t"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.file("r?t")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.file("work")), {}), 2);
  EXPECT_EQ(log().find("分割"), std::string::npos);
  expect_idle();
}

TEST_F(ToolsPage, EachKeyConvertsTheTextAsItWasBeforeTheKey) {
  auto& plain = find("link_plain");
  auto& thunder = find("link_thunder");
  auto& flashget = find("link_flashget");
  auto& qq = find("link_qq");
  plain.press_keys("http://a/b");
  EXPECT_EQ(thunder.text(), thunder_convert("http://a/")) << "the last key's character is not in yet";
  plain.press_enter();
  EXPECT_EQ(thunder.text(), thunder_convert("http://a/b"));
  EXPECT_EQ(flashget.text(), flashget_convert("http://a/b"));
  EXPECT_EQ(qq.text(), qq_convert("http://a/b"));
  EXPECT_EQ(plain.text(), "http://a/b");

  // A link pasted into the QQ box converts at the next key; the box typed in keeps its text.
  const std::string link = qq_convert("ftp://h/x");
  qq.set_text("");
  qq.press_keys("\x16", link);
  EXPECT_EQ(plain.text(), "http://a/b") << "the paste key saw an empty box";
  qq.press_enter();
  EXPECT_EQ(plain.text(), "ftp://h/x");
  EXPECT_EQ(thunder.text(), thunder_convert("ftp://h/x"));
  EXPECT_EQ(flashget.text(), flashget_convert("ftp://h/x"));
  EXPECT_EQ(qq.text(), link);

  // Backspace is a key too: the text before it still holds the last character.
  flashget.set_text("https://x");
  flashget.press_keys("\b");
  EXPECT_EQ(flashget.text(), "https://");
  for (auto* box : {&plain, &thunder, &qq}) EXPECT_EQ(box->text(), waiting_text);
}

}  // namespace
}  // namespace quillet::tools
