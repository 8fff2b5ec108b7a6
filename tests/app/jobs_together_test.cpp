// The text jobs and the batch file job on worker threads of their own, running at the same time
// in one main window: each finishes with its own result and keeps its log line.
#include "app_harness.h"
#include "support/joinable_jobs.h"

#include <condition_variable>
#include <thread>

namespace quillet::app {
namespace {

// Holds the job that shows the first box with a given text until the test lets it go.
class GateBoxes final : public ui::MessageBoxes {
public:
  GateBoxes(ui::MessageBoxes& inner, std::string gate) : inner_(inner), gate_(std::move(gate)) {}
  ui::Answer show(std::string_view text, std::string_view caption, ui::Icon icon,
                        ui::Buttons buttons) override {
    if (text == gate_) {
      std::unique_lock lock(mutex_);
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    }
    return inner_.show(text, caption, icon, buttons);
  }
  void wait_until_held() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

private:
  ui::MessageBoxes& inner_;
  std::string gate_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false;
  bool open_ = false;
};

bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 6000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

class JobsTogether : public AppHarness {
protected:
  static constexpr std::string_view wrong_password = "您输入的密码错误！请重新输入或者尝试密码找回！";
  test_support::JoinableJobLauncher threads_;
  GateBoxes gate_{boxes_, std::string(wrong_password)};
  ui::Services threaded_ = fake_.with({.boxes = &gate_, .jobs = &threads_});
};

TEST_F(JobsTogether, TwoTextJobsAndABatchJobEachFinish) {
  settings_.write_setting("firstrun", "1");
  app_ = std::make_unique<Application>(threaded_, state_);
  app_->start("ravel.exe");
  ui::FakeWindow& w = main_window();
  const auto program = [&](const std::string& name) { return (root_ / "program" / name).string(); };

  // The batch: a file under another password first, where the job waits on its message, then
  // sixty files to encrypt.
  std::string dropped;
  folder_.write("program/locked.nef", std::string(8, 'x') + std::string(32, '0') + "01");
  dropped += program("locked.nef") + "\r\n";
  for (int i = 0; i < 60; ++i) {
    folder_.write("program/f" + std::to_string(i), std::string(static_cast<std::size_t>(i * 97), 'q'));
    dropped += program("f" + std::to_string(i)) + "\r\n";
  }
  w.find("文件加解密").click();
  app_->main_window()->on_file_page_drop(dropped);
  w.find("file_password").type("batch");
  w.find("file_password_repeat").type("batch");
  w.find("开始加解密").click();
  gate_.wait_until_held();

  std::string text;
  for (int i = 0; text.size() < 400'000; ++i) text += "第" + std::to_string(i) + "行 some text\r\n";
  w.find("文本加解密").click();
  w.find("text_editor").set_text(text);
  w.find("text_password").type("words");
  w.find("text_repeat").type("words");
  w.find("开始文本加密").click();
  gate_.open();  // the batch goes on while the text is encrypted
  ASSERT_TRUE(eventually([&] { return w.find("开始文本加密").enabled(); }));
  EXPECT_NE(w.find("text_editor").text(), text);
  w.find("开始文本解密").click();
  ASSERT_TRUE(eventually([&] { return w.find("开始文本解密").enabled(); }));
  ASSERT_TRUE(eventually([&] { return w.find("开始加解密").enabled(); }));
  threads_.join_all();

  EXPECT_EQ(w.find("text_editor").text(), text);
  ui::FakeReportList& queue = w.find_list("file_queue");
  ASSERT_EQ(queue.row_count(), 61);
  EXPECT_EQ(queue.cell(0, 3), "解密失败");
  for (int i = 0; i < 60; ++i) ASSERT_EQ(queue.cell(i + 1, 3), "加密成功") << i;
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{std::string(wrong_password),
                                                      "所有操作已经完成，请查看状态一栏的提示。"}));

  // Every job's lines are there: none was lost to another job writing at the same moment.
  const std::string log = folder_.read("program/remenber.log");
  int files = 0;
  int texts = 0;
  for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    files += log[at] == 'a';
    texts += log[at] == 'b';
  }
  EXPECT_EQ(files, 61);
  EXPECT_EQ(texts, 2);
}

}  // namespace
}  // namespace quillet::app
